#include "ftp/FtpSite.h"

#include "platform/TextUtil.h"

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHostNameChar(char c) {
  return IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
         c == '.';
}

// At most five digits keeps value within int until the range check. "99999" is refused, "021"
// gives 21, and "+21" is refused.
bool ParsePort(std::string_view text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  port = value;
  return true;
}

bool AllOf(std::string_view text, bool (*accept)(char)) {
  for (const char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

}  // namespace

bool ParseFtpSite(std::string_view site, CFtpAddress& address) {
  site = TrimBlanks(site);
  std::string_view host;
  int port = kDefaultFtpPort;
  // For example, "[::1]:2121" gives host "::1" and port 2121. "[::1]x" and "[::1" are refused.
  if (!site.empty() && site.front() == '[') {
    const std::size_t close = site.find(']');
    if (close == std::string_view::npos) return false;
    host = site.substr(1, close - 1);
    const std::string_view rest = site.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), port))) return false;
    if (host.empty() || !AllOf(host, IsIpv6Char)) return false;
  } else if (const std::size_t colon = site.find(':'); colon == std::string_view::npos) {
    host = site;
  } else if (site.find(':', colon + 1) != std::string_view::npos) {
    host = site;  // a bare IPv6 address
    if (!AllOf(host, IsIpv6Char)) return false;
  } else {
    host = site.substr(0, colon);
    if (!ParsePort(site.substr(colon + 1), port)) return false;
  }
  if (host.empty()) return false;
  // Hosts that hold a colon have already passed the IPv6 check, so only the others are checked as
  // host names here.
  if (host.find(':') == std::string_view::npos && !AllOf(host, IsHostNameChar)) return false;
  address.host = std::string(host);
  address.port = port;
  return true;
}

std::string FtpBaseUrl(const CFtpAddress& address) {
  const bool v6 = address.host.find(':') != std::string::npos;
  std::string url = "ftp://";
  url += v6 ? "[" + address.host + "]" : address.host;
  url += ":" + std::to_string(address.port) + "/";
  return url;
}

std::string EncodeFtpPath(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      // The cast to unsigned keeps bytes of 0x80 and above from indexing kHex negatively. For
      // example, "a b/é" encodes to "a%20b%2F%C3%A9".
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}
