// A station whose general database URL holds the password: the host shows
// and reports that URL everywhere without it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

#include "framework/GeneralDatabase.h"
#include "host/GeneralDatabaseStart.h"
#include "host_fixture.h"

namespace {

using namespace host_test;

// Distinctive, with the characters that break naive URL handling.
const std::string kPassword = "Vr8%Kq@Ze";
const std::string kEncoded = "Vr8%25Kq%40Ze";
const std::string kPieces[] = {kPassword, kEncoded, "Vr8%", "Kq@Ze", "Vr8%Kq", "Vr8%25Kq"};

void ExpectNoPassword(const std::string& text) {
  for (const std::string& piece : kPieces) EXPECT_EQ(text.find(piece), std::string::npos) << text;
}

std::string StartupError(const std::string& url) {
  framework::TdtmDBGeral general;
  try {
    host::OpenGeneralDatabase(*general.adcGeral, url);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  ADD_FAILURE() << "opened " << url;
  return {};
}

TEST_F(HostScreen, TheDatabasePasswordAppearsInNoStartUpErrorNorWindowText) {
  // Start-up on a URL typed with the password unencoded, then on one
  // written right whose server does not answer.
  for (const std::string& url : {"postgresql://ate:" + kPassword + "@127.0.0.1:1/ate",
                                "postgresql://ate:" + kEncoded + "@127.0.0.1:1/ate",
                                "host=127.0.0.1 port=1 dbname=ate user=ate password='" + kPassword + "'"}) {
    const std::string error = StartupError(url);
    EXPECT_EQ(error.rfind("Não foi possível abrir o banco de dados das pesquisas", 0), 0u) << error;
    EXPECT_NE(error.find("***"), std::string::npos) << error;
    ExpectNoPassword(error);
  }

  // Running with it: the status bar names the database, the windows too.
  window = std::make_unique<host::MainWindow>(ATE_MODULE_PATH, "127.0.0.1:30316",
                                              "postgresql://ate:" + kEncoded + "@dbhost:5432/ate");
  window->show();
  window->OpenScreen();
  ASSERT_TRUE(dialogs.Messages().empty());
  QStringList shown{window->windowTitle()};
  for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) shown << label->text();
  for (QMdiSubWindow* sub : window->findChildren<QMdiSubWindow*>()) shown << sub->windowTitle();
  EXPECT_TRUE(shown.contains(QStringLiteral("Banco: postgresql://ate:***@dbhost:5432/ate"))) << shown.join("|").toStdString();
  EXPECT_EQ(window->findChildren<QMdiSubWindow*>().size(), 1);
  ExpectNoPassword(shown.join('\n').toStdString());
}

}  // namespace
