#include "wire/protocol.hpp"

#include <gtest/gtest.h>

namespace pellora::wire {
namespace {

using wire::FleaSettings;
using wire::OverlayAnchor;

FleaSettings settings_with(auto&& change) {
    FleaSettings s;
    change(s);
    return s;
}

struct DecodeCase {
    std::string line;
    std::optional<HostMsg> expected;
};

TEST(HostMsgDecode, Table) {
    const FleaSettings defaults;
    const std::string sha = "7d4322bd2a7749724879683fc3912cb542f19906c83bcc1a52132556427170b2";
    const DecodeCase cases[] = {
        {R"({"t":"scan"})", HostScan{}},
        {R"({"t":"scan","x":1})", HostScan{}},
        {"  {\"t\":\"scan\"}\r", HostScan{}},
        {R"({"t":"config"})", HostConfig{defaults}},
        {"{\"t\":\"config\",\"enabled\":true}\r",
         HostConfig{settings_with([](auto& s) { s.enabled = true; })}},
        {R"({"enabled":true,"autoHover":true,"t":"config"})",
         HostConfig{settings_with([](auto& s) { s.enabled = s.auto_hover = true; })}},
        {R"({"t":"config","enabled":true,"autoHover":false,"hoverDelayMs":4294967295,"scanVk":65,"anchor":"bottomRight","offsetX":-2147483648,"offsetY":2147483647,"theme":{"a":[1]}})",
         HostConfig{settings_with([](auto& s) {
             s.enabled = true;
             s.hover_delay_ms = 2000;  // the longest the helper uses
             s.scan_vk = 65;
             s.anchor = OverlayAnchor::bottom_right;
             s.offset_x = INT32_MIN;
             s.offset_y = INT32_MAX;
         })}},
        {R"({"t":"tessdata","dir":"C:\\Users\\Zoë\\tessdata"})",
         HostTessdata{"C:\\Users\\Zo\xc3\xab\\tessdata"}},
        // With the identity of the file the shell checked.
        {R"({"t":"tessdata","dir":"/t","size":4113088,"sha256":")" + sha + R"("})",
         HostTessdata{"/t", LanguageDataId{4113088, sha}}},
        {R"({"t":"tessdata","dir":"/t","size":33554432,"sha256":")" + sha + R"("})",
         HostTessdata{"/t", LanguageDataId{33554432, sha}}},
        // Dropped whole.
        {R"({"t":"config","hoverDelayMs":-5,"enabled":true})", std::nullopt},
        {R"({"t":"config","hoverDelayMs":4294967296})", std::nullopt},
        {R"({"t":"config","hoverDelayMs":180.0})", std::nullopt},
        {R"({"t":"config","hoverDelayMs":1e2})", std::nullopt},
        {R"({"t":"config","offsetX":2147483648})", std::nullopt},
        {R"({"t":"config","offsetY":-2147483649})", std::nullopt},
        {R"({"t":"config","enabled":"true"})", std::nullopt},
        {R"({"t":"config","enabled":null})", std::nullopt},
        {R"({"t":"config","anchor":"left"})", std::nullopt},
        {R"({"t":"config","anchor":"Cursor"})", std::nullopt},
        {R"({"t":"config","t":"scan"})", std::nullopt},
        {R"({"t":"config","enabled":true,"enabled":false})", std::nullopt},
        {R"({"t":"scan","x":{"a":1,"a":2}})", std::nullopt},
        {R"({"t":"tessdata"})", std::nullopt},
        {R"({"t":"tessdata","dir":7})", std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":5})", std::nullopt},
        {R"({"t":"tessdata","dir":"/t","sha256":")" + sha + R"("})", std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":33554433,"sha256":")" + sha + R"("})", std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":-1,"sha256":")" + sha + R"("})", std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":"5","sha256":")" + sha + R"("})", std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":5,"sha256":")" + sha.substr(1) + R"("})",
         std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":5,"sha256":"A)" + sha.substr(1) + R"("})",
         std::nullopt},
        {R"({"t":"tessdata","dir":"/t","size":5,"sha256":")" + sha + R"(0"})", std::nullopt},
        {R"({"t":"Scan"})", std::nullopt},
        {R"({"t":"reboot"})", std::nullopt},
        {R"({"t":1})", std::nullopt},
        {R"({"x":"scan"})", std::nullopt},
        {R"(["t","scan"])", std::nullopt},
        {R"({"t":"scan"} x)", std::nullopt},
        {R"({"t":"scan"}{"t":"scan"})", std::nullopt},
        {"\xEF\xBB\xBF{\"t\":\"scan\"}", std::nullopt},
        {"{\"t\":\"tessdata\",\"dir\":\"\xff\"}", std::nullopt},
        {"{'t':'scan'}", std::nullopt},
        {"", std::nullopt},
        {"    ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_host_msg(c.line), c.expected) << c.line;
    }
}

TEST(HostMsgEncode, CompactInTableOrder) {
    FleaSettings s;
    s.enabled = true;
    s.auto_hover = true;
    EXPECT_EQ(
        encode_host_msg(HostConfig{s}),
        R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":180,"scanVk":112,"anchor":"cursor","offsetX":18,"offsetY":18})");
    EXPECT_EQ(encode_host_msg(HostScan{}), R"({"t":"scan"})");
    s.anchor = OverlayAnchor::top_right;
    s.offset_x = -40;
    EXPECT_EQ(
        encode_host_msg(HostConfig{s}),
        R"({"t":"config","enabled":true,"autoHover":true,"hoverDelayMs":180,"scanVk":112,"anchor":"topRight","offsetX":-40,"offsetY":18})");
}

TEST(StringEscaping, QuotesControlsAndRawUtf8) {
    const struct {
        std::string dir;
        const char* expected;
    } cases[] = {
        {"a\"b\\c", R"({"t":"tessdata","dir":"a\"b\\c"})"},
        {"\b\t\n\f\r", R"({"t":"tessdata","dir":"\b\t\n\f\r"})"},
        {std::string("\x01\x1f\x00", 3), R"({"t":"tessdata","dir":"\u0001\u001f\u0000"})"},
        {"/home/zo\xc3\xab/\xe6\x97\xa5\xe6\x9c\xac",
         "{\"t\":\"tessdata\",\"dir\":\"/home/zo\xc3\xab/\xe6\x97\xa5\xe6\x9c\xac\"}"},
        {"\x7f/", "{\"t\":\"tessdata\",\"dir\":\"\x7f/\"}"},
    };
    for (const auto& c : cases) {
        const auto line = encode_host_msg(HostTessdata{c.dir});
        EXPECT_EQ(line, c.expected);
        EXPECT_EQ(decode_host_msg(line), HostMsg{HostTessdata{c.dir}});
    }
    const HostTessdata checked{"/t", LanguageDataId{4113088, std::string(64, 'a')}};
    EXPECT_EQ(encode_host_msg(checked), R"({"t":"tessdata","dir":"/t","size":4113088,"sha256":")" +
                                            std::string(64, 'a') + R"("})");
    EXPECT_EQ(decode_host_msg(encode_host_msg(checked)), HostMsg{checked});
}

TEST(HelperMsgEncode, EveryVariant) {
    ScanResult r;
    r.id = 3;
    r.text = "Salewa \"first aid\" kit\n";
    r.confidence = 91;
    r.rect = {812, 430, 260, 96};
    r.cursor = {800, 420};
    r.fallback = false;
    r.source = ScanSource::hover;
    const struct {
        HelperMsg msg;
        const char* line;
    } cases[] = {
        {Ready{true}, R"({"t":"ready","ocr":true})"},
        {r,
         R"({"t":"scan","id":3,"text":"Salewa \"first aid\" kit\n","confidence":91,"rect":[812,430,260,96],"cursor":[800,420],"fallback":false,"source":"hover"})"},
        {ScanFailed{2, ScanFailReason::no_tooltip},
         R"({"t":"scanFailed","id":2,"reason":"noTooltip"})"},
        {ScanFailed{18446744073709551615u, ScanFailReason::ocr_unavailable},
         R"({"t":"scanFailed","id":18446744073709551615,"reason":"ocrUnavailable"})"},
        {ScanFailed{1, ScanFailReason::black}, R"({"t":"scanFailed","id":1,"reason":"black"})"},
        {ScanFailed{1, ScanFailReason::capture_failed},
         R"({"t":"scanFailed","id":1,"reason":"captureFailed"})"},
        {HoverLeave{}, R"({"t":"hoverLeave"})"},
        {Tally{TallyAction::remove_cheapest}, R"({"t":"tally","action":"removeCheapest"})"},
        {Tally{TallyAction::increment}, R"({"t":"tally","action":"increment"})"},
        {Cycle{}, R"({"t":"cycle"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_helper_msg(c.msg), c.line);
        const auto decoded = decode_helper_msg(c.line);
        ASSERT_TRUE(decoded) << c.line << ": " << decoded.error();
        EXPECT_EQ(*decoded, c.msg) << c.line;
    }
    r.rect = {-1920, -5, 1, 1};
    const auto decoded = decode_helper_msg(encode_helper_msg(r));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, HelperMsg{r});
    EXPECT_EQ(
        scan_result_payload(r),
        R"({"id":3,"text":"Salewa \"first aid\" kit\n","confidence":91,"rect":[-1920,-5,1,1],"cursor":[800,420],"fallback":false,"source":"hover"})");
}

TEST(HelperMsgDecode, RejectsWithADescription) {
    const char* bad[] = {
        "{garbage",
        R"({"t":"ready"})",
        R"({"t":"scan","id":1,"text":"x","confidence":256,"rect":[0,0,1,1],"cursor":[0,0],"fallback":false,"source":"hover"})",
        R"({"t":"scan","id":1,"text":"x","confidence":5,"rect":[0,0,1],"cursor":[0,0],"fallback":false,"source":"hover"})",
        R"({"t":"scan","id":1,"text":"x","confidence":5,"rect":[0,0,1,1],"cursor":[0,0],"fallback":false,"source":"mouse"})",
        R"({"t":"scanFailed","id":-1,"reason":"black"})",
        R"({"t":"tally","action":"remove"})",
        R"({"t":"cycle","t":"cycle"})",
        R"({"t":"bye"})",
    };
    for (const char* line : bad) {
        const auto decoded = decode_helper_msg(line);
        ASSERT_FALSE(decoded) << line;
        EXPECT_FALSE(decoded.error().empty()) << line;
    }
    const auto extra = decode_helper_msg(R"({"ocr":false,"t":"ready","extra":[1,2]})");
    ASSERT_TRUE(extra) << extra.error();
    EXPECT_EQ(*extra, HelperMsg{Ready{false}});
}

TEST(ChordEventFormat, Lines) {
    EXPECT_EQ(format_chord_event(ChordFocus{'B'}), "focus B");
    EXPECT_EQ(format_chord_event(ChordToggle{'B', 7}), "toggle B 7");
    EXPECT_EQ(format_chord_event(ChordToggle{'Z', 4294967295u}), "toggle Z 4294967295");
    EXPECT_EQ(format_chord_event(ChordAll{'G'}), "all G");
    EXPECT_EQ(format_chord_event(ChordFloor{FloorDirection::up}), "floor up");
    EXPECT_EQ(format_chord_event(ChordFloor{FloorDirection::down}), "floor down");
}

}  // namespace
}  // namespace pellora::wire
