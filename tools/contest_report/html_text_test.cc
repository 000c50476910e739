// Hostile text stays text on a page and in JSON, and no name leads a page
// out of its folder.
#include "html_text.h"

#include <gtest/gtest.h>

namespace contestreport {
namespace {

TEST(Html, ShowsEveryByteAsTextNeverAsMarkup) {
  const struct {
    std::string raw, shown;
  } cases[] = {
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; &#39;d&#39;"},
      {"&lt;", "&amp;lt;"},                                  // no reference of the contestant's
      {"\x1b[31mred\x07", "\\x1b[31mred\\x07"},              // terminal escapes
      {std::string("a\0b", 3), "a\\x00b"},
      {"left\xe2\x80\xaeright", "left\\xe2\\x80\\xaeright"},  // a bidirectional override
      {"\xff\xc3(", "\\xff\\xc3("},                          // no valid UTF-8
      {"cow \xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x84", "cow \xc3\xa9t\xc3\xa9 \xf0\x9f\x90\x84"},  // kept
  };
  for (const auto& c : cases) EXPECT_EQ(html(c.raw), c.shown) << c.raw;
}

TEST(JsonString, EscapesQuotesBackslashesAndControlBytes) {
  std::string out;
  appendJsonString(out, "say \"\\x\"\n\xff");
  EXPECT_EQ(out, "\"say \\\"\\\\x\\\"\\\\x0a\\\\xff\"");
}

TEST(PageName, KeepsAReadableHintOfAnyNameAndNothingElse) {
  const struct {
    std::string name, page;
  } cases[] = {
      {"Alice", "s001-alice.html"},
      {"../../etc/passwd", "s001-etc-passwd.html"},
      {"..\\..\\windows\\win.ini", "s001-windows-win-ini.html"},
      {"", "s001.html"},
      {"....", "s001.html"},
      {"<b>Bob</b> & Co", "s001-b-bob-b-co.html"},
      {"C:\\con", "s001-c-con.html"},
      {"\xc3\x9cml\xc3\xa4ut", "s001-ml-ut.html"},
      {std::string(100, 'a'), "s001-" + std::string(24, 'a') + ".html"},
  };
  for (const auto& c : cases) EXPECT_EQ(pageName("s001", c.name), c.page) << c.name;
}

}  // namespace
}  // namespace contestreport
