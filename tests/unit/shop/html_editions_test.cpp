// html_editions_test - the page framework's pieces, byte for byte against the
// page literals, in both editions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/edition.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "page_fixture.h"
#include "tests/support/golden.h"

namespace {

namespace fs = std::filesystem;
// Edition switch for image names, button labels and golden error titles.
constexpr bool en = velnora::kEnglish;

// Read once when the test binary starts; the same text is expected in every page head and from
// helpOpen.
const std::string kHelpScript = golden("help_script.txt");

// The five hidden fields that trail forms, always in this order. In TabBarByType they come from
// the last five members of wirtualnaReklama; in MessagePageByCode they come from request entries,
// where an absent entry gives 0.
std::string rotationFields(int odstep, int hi, int lo, int khi, int klo) {
    return "<INPUT TYPE=hidden NAME=fodstep VALUE=" + std::to_string(odstep) + ">\n" +
           "<INPUT TYPE=hidden NAME=filehi VALUE=" + std::to_string(hi) + ">\n" +
           "<INPUT TYPE=hidden NAME=filelo VALUE=" + std::to_string(lo) + ">\n" +
           "<INPUT TYPE=hidden NAME=fktoryhi VALUE=" + std::to_string(khi) + ">\n" +
           "<INPUT TYPE=hidden NAME=fktorylo VALUE=" + std::to_string(klo) + ">\n";
}

// Box opening with no width attribute; "#HW" and "U/" are the header colour and URL set in SetUp,
// so their place in the output is easy to read.
const std::string kBox =
    "<table border=\"1\" cellspacing=\"0\">\n"
    "<tr bgcolor=\"#HW\"><td>\n"
    "<img src=\"U/logo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n";
// Appends the bold title cell and the open body row to a table opening, which is kBox unless a
// width variant is passed.
std::string boxOpen(const std::string& title, const std::string& table = kBox) {
    return table + "<b><font color = \"#FHW\" size=\"2\">" + title + "</font></b></td>\n" +
           "<tr bgcolor=\"#BW\">\n<td><font color=\"#FW\">\n";
}
const std::string kBoxEnd = "</td></font></tr></table>\n";
// Main table: border 2 is HTABLE, and "#CT" and "#BT" are CTABLE and CBACKT.
const std::string kMain =
    "<table border=2  width=100% cellpadding=15 cellspacing=0 bordercolor=\"#CT\">\n"
    "<tr><td  width=99% bgcolor=\"#BT\">\n";

// Same golden head template the dispatcher test uses, but with this page title.
std::string headStart() {
    return golden(
        "page_head.txt",
        {{"CHARSET", "iso-8859-2"}, {"HELP_SCRIPT", kHelpScript}, {"PAGE_TITLE", "Velnora 2.8.1a pro"}});
}
const std::string kBody = "</head>\n<body background=\"U/tlo.gif\" bgcolor=\"#FFFFFF\">\n";
// The empty banner form; it appears with every flag value in PagePartsByFlags.
const std::string kBannerRow = "<form method=post>\n<center>\n</center>\n</form>\n";

// Tab bar with both tabs shown as current and no form; TabBarByType checks that it equals the type
// 3 bar. The goods alt text is "[Towary]" in both editions.
std::string plainTabs() {
    return std::string("<table  cellspacing=0 cellpadding=0 border=0><tr>\n") +
           "<td bgcolor =\"#BT\">\n<img src=\"U/" + (en ? "tow1e" : "tow1") +
           ".gif\" width=\"83\" height=\"21\" border=0 alt=[Towary]>\n</td>\n" +
           "<td bgcolor =\"#BT\">\n<img src=\"U/" + (en ? "list1e" : "list1") +
           ".gif\" width=\"83\" height=\"21\" border=0 alt=[" + (en ? "Order list" : "Lista") +
           "]>\n</td>\n" +
           "<td>\n<img src=\"U/linia.gif\" width=\"141\" height=\"21\" border=0 "
           "alt=___________________>\n</td>\n</tr></table>\n";
}

class HtmlTest : public PageFixture {
  protected:
    // Loads settings from an empty record set, then sets by hand each global the page code reads,
    // so the expected output depends only on these values.
    void SetUp() override {
        PageFixture::SetUp();
        ShopSettingsFiles none;  // no records here: everything empty
        loadSettings(none);
        // PATH is the action of this edition's forms; PATH1 is the target of the language box.
        PATH = "/cgi/own.exe";
        PATH1 = "/cgi/other.exe";
        URL = "U/";
        SKLEPINDEX = "start.html";
        HTABLE = 2;
        CTABLE = "#CT";
        CBACKT = "#BT";
        CHEADERWIN = "#HW";
        CFONTHEADERWIN = "#FHW";
        CBACKWIN = "#BW";
        CFONTWIN = "#FW";
    }
    // Binary mode, so a zero byte in the content is written as is.
    static void file(const char* name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
};

TEST_F(HtmlTest, HeaderIsContentTypeAndBlankLine) {
    outHeader();
    EXPECT_EQ(page(), "Content-type: text/html\n\n");
}

TEST_F(HtmlTest, TabBarByType) {
    // Only the last five members show up, as rotation fields 1 to 5.
    wirtualnaReklama wr{12, 1, 2, 3, 4, 5};
    const std::string start = "<table  cellspacing=0 cellpadding=0 border=0><tr>\n";
    const std::string linia =
        "<td>\n<img src=\"U/linia.gif\" width=\"141\" height=\"21\" border=0 "
        "alt=___________________>\n</td>\n";
    const std::string goodsNow = std::string("<td bgcolor =\"#BT\">\n<img src=\"U/") +
                                 (en ? "tow1e" : "tow1") +
                                 ".gif\" width=\"83\" height=\"21\" border=0 alt=[Towary]>\n</td>\n";
    const std::string listNow =
        std::string("<td bgcolor =\"#BT\">\n<img src=\"U/") + (en ? "list1e" : "list1") +
        ".gif\" width=\"83\" height=\"21\" border=0 alt=[" + (en ? "Order list" : "Lista") + "]>\n</td>\n";
    const std::string goodsLink = std::string("<td>\n<form method=post action=/cgi/own.exe?2>") +
                                  "<input type=image src=\"U/" + (en ? "tow0e" : "tow0") +
                                  ".gif\" width=\"83\" height=\"21\" border=0 alt=(" +
                                  (en ? "Articles" : "Towary") + ")>\n</td>\n";
    const std::string listLink = std::string("<td>\n<form method=post action=/cgi/own.exe?5>") +
                                 "<input type=image src=\"U/" + (en ? "list0e" : "list0") +
                                 ".gif\" width=\"83\" height=\"21\" border=0 alt=(" +
                                 (en ? "Order list" : "Lista") + ")>\n</td>\n";
    // The hidden cell carries client 7 from the third argument plus the rotation fields, and it
    // closes the form opened in the link cell.
    const std::string hidden = "<td>\n<input type=hidden name=fklient value=7>\n" +
                               rotationFields(1, 2, 3, 4, 5) + "</form>\n</td>\n";
    const std::string end = "</tr></table>\n";
    struct Case {
        int type;
        const char* query;
        std::string expected;
    };
    // Type 1 makes goods current and the order list a link to ?5; type 2 does the reverse with a
    // link to ?2; type 3 leaves both tabs current and adds no hidden cell.
    const Case cases[] = {
        {1, "5", start + goodsNow + listLink + linia + hidden + end},
        {2, "2", start + goodsLink + listNow + linia + hidden + end},
        {3, "brak", start + goodsNow + listNow + linia + end},
    };
    for (const Case& c : cases) {
        buttonHtml(c.type, c.query, 7, &wr);
        EXPECT_EQ(page(), c.expected) << "type " << c.type;
    }
    EXPECT_EQ(plainTabs(), cases[2].expected);
    FLAG_HTML = 0x20;  // catalogue only: no tab bar at all
    // With the flag set, every type writes nothing.
    for (const Case& c : cases) {
        buttonHtml(c.type, c.query, 7, &wr);
        EXPECT_EQ(page(), "") << "type " << c.type;
    }
}

TEST_F(HtmlTest, FramedBoxWithAndWithoutWidth) {
    // Width 0 writes no width attribute; ramkaEnd adds only the closing tags.
    ramkaBegin("T", 0);
    ramkaEnd();
    EXPECT_EQ(page(), boxOpen("T") + kBoxEnd);
    // Without ramkaEnd the page holds only the opening, now with width="80".
    ramkaBegin("T", 80);
    EXPECT_EQ(page(), boxOpen("T",
                              "<table border=\"1\" cellspacing=\"0\" width=\"80\">\n"
                              "<tr bgcolor=\"#HW\"><td>\n"
                              "<img src=\"U/logo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n"));
}

// The full page that komunikat and komunikatYesNo write: head, body, banner, plain tab bar, main
// table, and a centred box with icon and bold message. The caller's buttons and fields follow, and
// there are no closing body or html tags.
std::string messagePage(const std::string& title, const std::string& msg, const std::string& icon,
                        const char* align, const std::string& button, const std::string& fields) {
    return headStart() + kBody + kBannerRow + plainTabs() + kMain + "<center>\n" + boxOpen(title) +
           "<br>\n<p align=\"center\">&nbsp; &nbsp;\n<img src=\"U/" + icon +
           "\" width=\"28\" height=\"28\" align=" + align + "> &nbsp; &nbsp;\n<b>" + msg +
           "</b> &nbsp; &nbsp;</p>\n" + button + fields + "</form>\n" + kBoxEnd + "</td></tr></table>\n";
}

TEST_F(HtmlTest, MessagePageByCode) {
    // Request entries read by the page code: fklient goes into the OK form and the three rotation
    // entries into the hidden fields. fktoryhi and fktorylo are absent and print as 0.
    cgiAppendEntry("fklient", "42");
    cgiAppendEntry("fodstep", "1");
    cgiAppendEntry("filehi", "-1");
    cgiAppendEntry("filelo", "-1");
    const std::string title = en ? "Message" : "Komunikat";
    const std::string fields = rotationFields(1, -1, -1, 0, 0);
    struct Case {
        int code;
        std::string button;
    };
    // Code 999 sends OK to URL plus SKLEPINDEX, and 997 goes back in history. Any other code posts
    // to PATH with the code appended and carries the client number.
    const Case cases[] = {
        {999,
         "<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
         "onClick=\"parent.location.href='U/start.html'\">\n"},
        {997, "<form>\n<center>\n<input type=\"button\" value=\"  OK  \" onClick=\"history.go(-1)\">\n"},
        {5,
         "<form method=post action=/cgi/own.exe?5>\n"
         "<center><input type=\"submit\" value=\"  OK  \"></center>\n"
         "<input type=hidden name=fklient value=42>\n"},
        {0,
         "<form method=post action=/cgi/own.exe?0>\n"
         "<center><input type=\"submit\" value=\"  OK  \"></center>\n"
         "<input type=hidden name=fklient value=42>\n"},
    };
    for (const Case& c : cases) {
        // The third argument is tried both ways and must leave the page unchanged.
        for (bool drop : {false, true}) {
            komunikat("M", c.code, drop, "msg_i.gif");
            EXPECT_EQ(page(), messagePage(title, "M", "msg_i.gif", "middle", c.button, fields))
                << c.code << " " << drop;
        }
    }
    // A letter code appears in the action as the letter itself, ?x, while 5 and 0 above appear as
    // digits.
    komunikat("M", 'x', false, "msg_n.gif");
    EXPECT_EQ(page(), messagePage(title, "M", "msg_n.gif", "middle",
                                  "<form method=post action=/cgi/own.exe?x>\n"
                                  "<center><input type=\"submit\" value=\"  OK  \"></center>\n"
                                  "<input type=hidden name=fklient value=42>\n",
                                  fields));
}

// Yes and No are two submits named fbutton, and the icon aligns left; with no rotation entries in
// the request, every hidden field is 0.
TEST_F(HtmlTest, QuestionPage) {
    cgiAppendEntry("fklient", "9");
    const std::string yes = en ? "Yes" : "Tak", no = en ? "No" : "Nie";
    auto buttons = [&](const std::string& action) {
        return "<form method=post action=/cgi/own.exe?" + action + ">\n" +
               "<center><input type=\"submit\" name=fbutton value=\"" + yes + "\">\n" +
               "<input type=\"submit\" name=fbutton value=\"" + no + "\"></center>\n" +
               "<input type=hidden name=fklient value=9>\n";
    };
    const std::string title = en ? "Message" : "Komunikat";
    komunikatYesNo("Q?", 'q', "msg_q.gif");
    EXPECT_EQ(page(),
              messagePage(title, "Q?", "msg_q.gif", "left", buttons("q"), rotationFields(0, 0, 0, 0, 0)));
    // The int code 12 gives ?12, where the letter 'q' gave ?q.
    komunikatYesNo("Q?", 12, "msg_q.gif");
    EXPECT_EQ(page(),
              messagePage(title, "Q?", "msg_q.gif", "left", buttons("12"), rotationFields(0, 0, 0, 0, 0)));
}

// With code 999 and no client entry, the output starts at the main table with no head, banner or
// tab bar, and it still closes body and html.
TEST_F(HtmlTest, ErrorBoxBeforeAnyHeadEndsThePage) {
    const std::string title = golden(en ? "error_title.en.txt" : "error_title.pl.txt");
    blad("E", 999, "msg_s.gif");
    std::string p = page();
    EXPECT_EQ(p, kMain + "<center>\n" + boxOpen(title) +
                     "<br>\n<p align=\"center\">&nbsp; &nbsp;\n"
                     "<img src=\"U/msg_s.gif\" width=\"28\" height=\"28\" align=middle> &nbsp; &nbsp;\n"
                     "<b>E</b> &nbsp; &nbsp;</p>\n"
                     "<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
                     "onClick=\"parent.location.href='U/start.html'\">\n" +
                     rotationFields(0, 0, 0, 0, 0) + "</form>\n" + kBoxEnd +
                     "</td></tr></table>\n</body></html>\n");
    EXPECT_EQ(p.find("fklient"), std::string::npos);  // code 999 carries no client
}

TEST_F(HtmlTest, WholeErrorPageByLetter) {
    cgiAppendEntry("fklient", "3");
    const std::string title = golden(en ? "error_title.en.txt" : "error_title.pl.txt");
    // A letter code gets the whole page, with head and tab bar before the box and closing tags
    // after it, and the same start-page button as 999.
    blad("E", 'i', "msg_s.gif");
    EXPECT_EQ(page(), messagePage(title, "E", "msg_s.gif", "middle",
                                  "<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
                                  "onClick=\"parent.location.href='U/start.html'\">\n",
                                  rotationFields(0, 0, 0, 0, 0)) +
                          "</body></html>\n");
    // The digit character '5' posts to ?5 and carries client 3.
    blad("E", '5', "msg_s.gif");
    EXPECT_EQ(page(), messagePage(title, "E", "msg_s.gif", "middle",
                                  "<form method=post action=/cgi/own.exe?5>\n"
                                  "<center><input type=\"submit\" value=\"  OK  \"></center>\n"
                                  "<input type=hidden name=fklient value=3>\n",
                                  rotationFields(0, 0, 0, 0, 0)) +
                          "</body></html>\n");
}

TEST_F(HtmlTest, LanguageBoxPostsToTheOtherEdition) {
    // Its last five members give rotation fields 0, -1, -1, 0, 0.
    wirtualnaReklama wr{0, 0, -1, -1, 0, 0};
    // The box posts to PATH1 with the first argument '2'; the English edition shows lang1 and the
    // Polish edition lang2, with the goods tab's alt text.
    const std::string head =
        boxOpen(en ? "Language" : "J\xEAzyk",
                "<table border=\"1\" cellspacing=\"0\" width=\"80\">\n"
                "<tr bgcolor=\"#HW\"><td>\n"
                "<img src=\"U/logo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n") +
        "<form method=post action=/cgi/other.exe?2>\n<br>\n<center>\n" + "<input type=image src=\"U/" +
        (en ? "lang1" : "lang2") + ".gif\" width=\"32\" height=\"32\" border=0 alt=(" +
        (en ? "Articles" : "Towary") + ")>\n<br></center>\n" + "<input type=hidden name=fklient value=8>\n";
    const std::string tail = rotationFields(0, -1, -1, 0, 0) + "</form>\n" + kBoxEnd;
    multilang('2', 8, -1, &wr);
    EXPECT_EQ(page(), head + tail);
    // A third argument of -1 adds no fbranze field; 0 adds one with value 0.
    multilang('2', 8, 0, &wr);
    EXPECT_EQ(page(), head + "<input type=hidden name=fbranze value=0>\n" + tail);
}

TEST_F(HtmlTest, HelpButtonUnlessSwitchedOff) {
    helpButton("help/pomoc1.html");
    EXPECT_EQ(page(), std::string("<input type=\"button\" name=\"helpbutton\" value=\"") +
                          (en ? "Help" : "Pomoc") + "\" onclick=\"helpOpen('U/help/pomoc1.html')\">\n");
    // Flag 0x10 removes the button, but helpOpen still writes the whole script.
    FLAG_HTML = 0x10;
    helpButton("help/pomoc1.html");
    EXPECT_EQ(page(), "");
    helpOpen();
    EXPECT_EQ(page(), kHelpScript);
}

TEST_F(HtmlTest, PagePartsByFlags) {
    // By the cases below, flag 0x4 inserts head.htx before </head>, 0x1 inserts up.htx after the
    // body tag, and 0x2 inserts down.htx before </body>; each part is followed by a line feed.
    file("head.htx", "<meta name=h>");
    file("up.htx", "<p>up</p>");
    file("down.htx", std::string("<p>do\0wn</p>", 12));  // a zero byte is content too
    wirtualnaReklama wr{};
    struct Case {
        int flags;
        bool files;
        std::string page;
    };
    const Case cases[] = {
        {0, true, headStart() + kBody + kBannerRow + "</body></html>\n"},
        {0x7, true,
         headStart() + "<meta name=h>\n" + kBody + "<p>up</p>\n" + kBannerRow +
             std::string("<p>do\0wn</p>\n", 13) + "</body></html>\n"},
        {0x4, true, headStart() + "<meta name=h>\n" + kBody + kBannerRow + "</body></html>\n"},
        {0x2, true,
         headStart() + kBody + kBannerRow + std::string("<p>do\0wn</p>\n", 13) + "</body></html>\n"},
        // last: the files go, and each part leaves its line feed alone
        {0x7, false, headStart() + "\n" + kBody + "\n" + kBannerRow + "\n</body></html>\n"},
    };
    for (const Case& c : cases) {
        // The removal stays in effect, which is why the no-files case comes last.
        if (!c.files)
            for (const char* n : {"head.htx", "up.htx", "down.htx"}) fs::remove(n);
        FLAG_HTML = c.flags;
        // Together these write the page from head to closing tags; the optional parts in between
        // depend on FLAG_HTML.
        logoHtml(&wr);
        endHtml();
        EXPECT_EQ(page(), c.page) << "flags " << c.flags << " files " << c.files;
    }
}

TEST_F(HtmlTest, EscapesVisitorText) {
    // The five HTML special characters become entities; bytes above 127 pass unchanged, and empty
    // text stays empty.
    EXPECT_EQ(htmlEscape("<b>\"a\" & 'b'</b>"), "&lt;b&gt;&quot;a&quot; &amp; &#39;b&#39;&lt;/b&gt;");
    EXPECT_EQ(htmlEscape("z\xB3oty"), "z\xB3oty");
    EXPECT_EQ(htmlEscape(""), "");
}

}  // namespace
