#pragma once

#include <string>
#include <string_view>

// Where an FTP site text points: "host" (port 21), "host:port", "[v6 address]" or
// "[v6 address]:port"; a text with more than one colon and no brackets is an IPv6 address.
struct CFtpAddress {
  std::string host;
  int port = 21;
};

inline constexpr int kDefaultFtpPort = 21;

// False for an empty host, a port that is not a number from 1 to 65535, or a character that
// cannot be part of a host name (the text is then no site this program can reach).
bool ParseFtpSite(std::string_view site, CFtpAddress& address);

// "ftp://host:port/", with brackets around an IPv6 address.
std::string FtpBaseUrl(const CFtpAddress& address);

// Every byte but letters, digits and "-._~" percent-encoded, "/" included, so a name or a
// folder reaches the server exactly as written.
std::string EncodeFtpPath(std::string_view text);
