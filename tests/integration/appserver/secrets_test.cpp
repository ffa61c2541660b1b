// ate-appserver on a PostgreSQL URL that holds a password: whatever becomes
// of the URL (malformed, refused, served), its log never shows it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "server_process.h"

namespace appserver_it {
namespace {

// Distinctive, with the characters that break naive URL handling.
const std::string kPassword = "Hb4%Tn@Wq";
const std::string kEncoded = "Hb4%25Tn%40Wq";
const std::string kPieces[] = {kPassword, kEncoded, "Hb4%", "Tn@Wq", "Hb4%Tn", "Hb4%25Tn"};

void ExpectNoPassword(const std::string& text) {
  for (const std::string& piece : kPieces) EXPECT_EQ(text.find(piece), std::string::npos) << text;
}

std::string Failure(const std::string& url) {
  std::string output;
  EXPECT_EQ(ServerProcess::RunToExit({"--db", url, "--listen", "127.0.0.1:0"}, &output), 1) << output;
  return output;
}

TEST(AppServerSecrets, StartUpFailuresNameTheUrlWithoutItsPassword) {
  // Typed with the password as it is: refused, saying how to write it.
  const std::string malformed = Failure("postgresql://ate:" + kPassword + "@127.0.0.1:1/ate");
  EXPECT_NE(malformed.find("percent-encoded"), std::string::npos) << malformed;
  EXPECT_NE(malformed.find("postgresql://ate:***@127.0.0.1:1/ate"), std::string::npos) << malformed;
  ExpectNoPassword(malformed);
  // Written right, and nothing answers at that port.
  const std::string refused = Failure("postgresql://ate:" + kEncoded + "@127.0.0.1:1/ate");
  EXPECT_NE(refused.find("127.0.0.1"), std::string::npos) << refused;
  ExpectNoPassword(refused);
  // The key=value form with the password quoted.
  ExpectNoPassword(Failure("host=127.0.0.1 port=1 user=ate dbname=ate password='" + kPassword + "'"));
}

TEST(AppServerSecrets, AServerOnPostgresqlLogsItsDatabaseWithoutThePassword) {
  std::string why;
  testsupport::PgInstance* pg = testsupport::PgInstance::Get(&why);
  if (!pg) GTEST_SKIP() << why;
  const std::string dbname = pg->CreateDatabase();
  const std::string server = "postgresql://ate:" + kEncoded + "@127.0.0.1:" + std::to_string(pg->Port());
  // A database that is not there: the server's own refusal, through libpq.
  const std::string missing = Failure(server + "/no_such_db");
  EXPECT_NE(missing.find("no_such_db"), std::string::npos) << missing;
  ExpectNoPassword(missing);
  {
    TempDir dir;
    const auto log = dir.Path() / "appserver.log";
    ServerProcess running({"--db", server + "/" + dbname, "--listen", "127.0.0.1:0", "--init-db", "--threads", "2"},
                          log);
    EXPECT_EQ(running.Stop(), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("serving postgresql://ate:***@127.0.0.1:"), std::string::npos) << text.str();
    ExpectNoPassword(text.str());
  }
  pg->DropDatabase(dbname);
}

}  // namespace
}  // namespace appserver_it
