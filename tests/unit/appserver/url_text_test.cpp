// Database URLs as the log, the status bar and error texts show them: no
// password, however it is written or mistyped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appserver/db/DbSession.h"
#include "appserver/db/UrlText.h"

namespace appserver_test {
namespace {

using dbsession::WithoutPassword;

TEST(WithoutPassword, MasksPasswordsOfEveryForm) {
  EXPECT_EQ(WithoutPassword("postgresql://ate:s3gredo@db:5432/ate"), "postgresql://ate:***@db:5432/ate");
  EXPECT_EQ(WithoutPassword("postgresql://ate@db/ate?sslmode=require"), "postgresql://ate@db/ate?sslmode=require");
  EXPECT_EQ(WithoutPassword("dbname=ate password=s3gredo host=db"), "dbname=ate password=*** host=db");
  EXPECT_EQ(WithoutPassword("dbname=ate password='a b' host=db"), "dbname=ate password=*** host=db");
  EXPECT_EQ(WithoutPassword("postgresql://db/ate?password=x&user=ate"), "postgresql://db/ate?password=***&user=ate");
  EXPECT_EQ(WithoutPassword("sqlite:var/ate.db"), "sqlite:var/ate.db");
  // Reserved characters left unencoded in the password.
  EXPECT_EQ(WithoutPassword("postgresql://ate:p@ss@db/ate"), "postgresql://ate:***@db/ate");
  EXPECT_EQ(WithoutPassword("postgresql://ate:p%zz/w:x@db:5432/ate"), "postgresql://ate:***@db:5432/ate");
  EXPECT_EQ(WithoutPassword("postgres://ate:a%40b%25c@[::1]:5432/ate"), "postgres://ate:***@[::1]:5432/ate");
  EXPECT_EQ(WithoutPassword("postgresql://db:5432/ate?password=p@ss"), "postgresql://db:***");
  EXPECT_EQ(WithoutPassword("postgresql://db/ate?pass%77ord=x&sslpassword=y"),
            "postgresql://db/ate?pass%77ord=***&sslpassword=***");
  // key=value words, quoted values with escapes and blanks around '='.
  EXPECT_EQ(WithoutPassword("host=db password = 'it\\'s a@b' dbname=ate"), "host=db password = *** dbname=ate");
  EXPECT_EQ(WithoutPassword("host=db passfile=/etc/ate/pgpass sslpassword=k3y sslkey=/k"),
            "host=db passfile=/etc/ate/pgpass sslpassword=*** sslkey=/k");
  EXPECT_EQ(WithoutPassword("postgresql:dbname=ate password=x\\ y"), "postgresql:dbname=ate password=***");
  // What cannot be read is masked to its end.
  EXPECT_EQ(WithoutPassword("dbname=ate password='open"), "dbname=ate password=***");
  EXPECT_EQ(WithoutPassword("dbname=ate my secret"), "dbname=ate ***");
  EXPECT_EQ(WithoutPassword("postgresql:ate:s3gredo@db/ate"), "postgresql:***");
  EXPECT_EQ(WithoutPassword("ate:s3gredo@db/ate"), "ate:***@db/ate");
  EXPECT_EQ(WithoutPassword("dbname=a://b password=c://d@e"), "dbname=a://b password=***");
}

std::string RefusalOf(const std::string& url) {
  try {
    dbsession::Open(dbsession::ParseUrl(url));
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  ADD_FAILURE() << "not refused: " << url;
  return {};
}

// A malformed URL is refused before any connection, saying what to fix and
// quoting neither the password nor libpq's reading of it.
TEST(WithoutPassword, RefusalsOfMalformedUrlsKeepThePasswordOut) {
  const std::string secret = "Qw9%k@7z/v";
  const std::string pieces[] = {secret, "Qw9", "7z/v", "k@7z"};
  const std::vector<std::string> urls = {
      "postgresql://ate:" + secret + "@127.0.0.1:1/ate",  // '%' not followed by hex
      "postgresql://ate:Qw9k@7z@127.0.0.1:1/ate",         // '@' unencoded
      "postgresql://ate:Qw9/7z/v@127.0.0.1:1/ate",        // '/' unencoded
      "postgresql:user=ate password=Qw9k@7z/v host",      // no '=' after a word
      "ate:" + secret + "@127.0.0.1/ate",                 // no scheme
      "host=127.0.0.1 password='Qw9k@7z/v",               // quote left open
  };
  for (const std::string& url : urls) {
    const std::string text = RefusalOf(url);
    for (const std::string& piece : pieces) EXPECT_EQ(text.find(piece), std::string::npos) << text;
    EXPECT_NE(text.find("***"), std::string::npos) << text;
  }
  EXPECT_NE(RefusalOf("postgresql://ate:" + secret + "@127.0.0.1:1/ate").find("percent-encoded (%40"),
            std::string::npos);
}

// A driver's text that quotes the password, whole or in the pieces a
// misread URI made of it, keeps none of it.
TEST(WithoutPassword, SecretsAreCutOutOfDriverTexts) {
  const std::string uri = "postgresql://ate:Qw9k%40Lm7z@db/ate";
  EXPECT_EQ(dbsession::WithoutSecretsOf(uri, "password \"Qw9k@Lm7z\" refused; also Qw9k%40Lm7z"),
            "password \"***\" refused; also ***");
  EXPECT_EQ(dbsession::WithoutSecretsOf("postgresql://ate:Qw9k@Lm7z@db/ate", "unknown host \"Lm7z@db\""),
            "unknown host \"***@db\"");
  EXPECT_EQ(dbsession::WithoutSecretsOf("host=db password='it\\'s mine'", "it's mine was refused"),
            "*** was refused");
  EXPECT_EQ(dbsession::WithoutSecretsOf("sqlite:var/ate.db", "no such file: var/ate.db"), "no such file: var/ate.db");
}

}  // namespace
}  // namespace appserver_test
