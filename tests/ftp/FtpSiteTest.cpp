/*
 * Checks that a site text is parsed into a host and port, that the base URL is built from them,
 * and that remote paths are percent-encoded. The valid cases show that surrounding blanks are
 * trimmed, the port defaults to 21 and ports run from 1 to 65535. They also show that IPv6
 * literals, bracketed or bare, are stored without brackets and get their brackets back in the URL.
 * The invalid cases reject empty or blank text, a missing host or port digits, out-of-range ports,
 * trailing junk, paths, user info and a scheme.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ftp/FtpSite.h"

namespace {

// host, port and url are only checked when valid is true; invalid rows hold placeholders.
struct SiteCase {
  const char* site;
  bool valid;
  const char* host;
  int port;
  const char* url;
};

class FtpSiteTest : public testing::TestWithParam<SiteCase> {};

TEST_P(FtpSiteTest, ReadsHostAndPort) {
  CFtpAddress address;
  ASSERT_EQ(ParseFtpSite(GetParam().site, address), GetParam().valid) << GetParam().site;
  if (!GetParam().valid) return;
  EXPECT_EQ(address.host, GetParam().host);
  EXPECT_EQ(address.port, GetParam().port);
  EXPECT_EQ(FtpBaseUrl(address), GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpSiteTest,
    testing::Values(
        SiteCase{"ftp.example.org", true, "ftp.example.org", 21, "ftp://ftp.example.org:21/"},
        SiteCase{" 127.0.0.1:2121 ", true, "127.0.0.1", 2121, "ftp://127.0.0.1:2121/"},
        SiteCase{"my_host-1:65535", true, "my_host-1", 65535, "ftp://my_host-1:65535/"},
        SiteCase{"[::1]:2121", true, "::1", 2121, "ftp://[::1]:2121/"},
        SiteCase{"[fe80::1]", true, "fe80::1", 21, "ftp://[fe80::1]:21/"},
        SiteCase{"::1", true, "::1", 21, "ftp://[::1]:21/"}, SiteCase{"", false, "", 0, ""},  //
        SiteCase{"   ", false, "", 0, ""}, SiteCase{":21", false, "", 0, ""},
        SiteCase{"host:", false, "", 0, ""}, SiteCase{"host:0", false, "", 0, ""},
        SiteCase{"host:65536", false, "", 0, ""}, SiteCase{"host:21x", false, "", 0, ""},
        SiteCase{"host/dir", false, "", 0, ""}, SiteCase{"user@host", false, "", 0, ""},
        SiteCase{"ftp://host", false, "", 0, ""}, SiteCase{"[::1", false, "", 0, ""},
        SiteCase{"[::1]x", false, "", 0, ""}),
    [](const auto& p) {
      // Test names may only hold letters, digits and underscores, so every other character of the
      // site becomes '_'. The index keeps the names distinct and gives the empty site a name; for
      // example, "host:0" at index 10 becomes "Case10_host_0".
      std::string name = "Case" + std::to_string(p.index) + "_";
      for (const char c : std::string(p.param.site)) {
        // isalnum needs a value that fits unsigned char, so the cast keeps bytes above 127 from
        // being passed as negative numbers.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(EncodeFtpPath, KeepsUnreservedBytesAndEncodesEveryOther) {
  // Letters, digits, '-', '_', '.' and '~' pass through unchanged.
  EXPECT_EQ(EncodeFtpPath("export-1_a.zid~"), "export-1_a.zid~");
  // Every other byte becomes %XX in upper-case hex, including '/' and '%' itself; "é" is two UTF-8
  // bytes and so gives two escapes.
  EXPECT_EQ(EncodeFtpPath("/out dir/é;#?%"), "%2Fout%20dir%2F%C3%A9%3B%23%3F%25");
}

}  // namespace
