#pragma once
// A database URL fit to be shown or logged: every password in it replaced
// by ***. Used for the app server's log and the host's status bar and
// messages, so that no station shows what the URL logs in with.

#include <string>
#include <string_view>

namespace dbsession {

// The URL with its secrets masked, in every form ParseUrl takes:
//   postgresql://user:PASSWORD@host/...   the password of the user info,
//       taken up to the last '@' so that an unencoded '@' or '/' in it is
//       masked as well; and password= / sslpassword= in the query;
//   key=value strings (bare or after "postgresql:")   the values of
//       password and sslpassword, quoted or not; from a word that cannot be
//       read (no '=', an open quote) to the end, everything;
//   anything else   from the first ':' to the last '@', when both are there;
//   sqlite:PATH   unchanged.
// It errs towards masking more than the password, never less.
std::string WithoutPassword(std::string_view url);

// A driver's error text about the URL with every part WithoutPassword
// would mask cut out of it (as written, percent-decoded, unquoted, and its
// pieces of four or more characters between '@', ':', '/' and '?'), for
// texts that come from code that might quote what it was given.
std::string WithoutSecretsOf(std::string_view url, std::string_view text);

}  // namespace dbsession
