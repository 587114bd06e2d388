/*
 * Fixes the exact output of the text and body encoders used for requests: URL escaping, Base64,
 * URL-encoded forms and multipart forms. Most checks compare whole strings, because the receiving
 * side parses these formats byte by byte. The URL tests also settle which addresses count as
 * loopback. In the multipart tests a set boundary makes the body predictable, while without one
 * each Encode picks its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/Base64.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Url.h"
#include "platform/net/WebForm.h"

namespace {

using platform::net::Base64;
using platform::net::MultipartForm;
using platform::net::Url;
using platform::net::WebForm;

TEST(UrlTest, EscapesQueryAndFormValues) {
    struct Case {
        std::string in, query, form;
    };
    // Of these inputs only the space is escaped differently: %20 in a query and + in a form, which
    // is why a real plus must become %2B. The string starting with a zero byte is given its
    // length, since it would otherwise end there and be empty.
    const std::vector<Case> cases = {
        {"page-7.jpg", "page-7.jpg", "page-7.jpg"},
        {"QL208", "QL208", "QL208"},
        {"a b", "a%20b", "a+b"},
        {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"},
        {"~_.-", "~_.-", "~_.-"},
        {"\xE4\xB9\xA6", "%E4%B9%A6", "%E4%B9%A6"},  // UTF-8 bytes, one escape each
        {std::string("\0\n", 2), "%00%0A", "%00%0A"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url::EscapeQueryValue(c.in), c.query) << c.in;
        EXPECT_EQ(Url::EscapeFormValue(c.in), c.form) << c.in;
    }
}

TEST(UrlTest, OnlyHttpsOrLoopbackHttpCountsAsSafe) {
    struct Case {
        const char* url;
        bool safe;
        bool loopback;
    };
    const Case cases[] = {
        {"https://cloud.example.com/oauth/token", true, false},
        {"HTTPS://cloud.example.com/", true, false},
        {"http://127.0.0.1:8080/oauth/token", true, true},
        {"http://127.3.2.1/", true, true},
        {"http://localhost:9/", true, true},
        {"http://[::1]:9/", true, true},
        {"http://cloud.example.com/oauth/token", false, false},
        {"http://127.0.0.1.example.com/", false, false},  // a name that only starts like a loopback address
        {"http://127.0.0.1@example.com/", false, false},  // user info, the host is example.com
        {"http://128.0.0.1/", false, false},
        {"ftp://127.0.0.1/", false, true},
        {"file:///etc/passwd", false, false},
        {"not a url", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url::IsSecureOrLoopback(c.url), c.safe) << c.url;
        EXPECT_EQ(Url::IsLoopback(c.url), c.loopback) << c.url;
    }
}

TEST(Base64Test, MatchesTheStandardVectorsBothWays) {
    // Lengths of one, two and three bytes cover two, one and no padding characters. The last entry
    // contains a zero byte, hence the explicit length, and its slashes tie the encoder to the
    // standard alphabet instead of the URL one.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"PemblyCHS:TestClientSecret0001", "UGPnGki3G2rHKoBhg3TIjSajqxHDSVDzJTGuFFKw"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::Encode(plain), encoded);
        // Decoding the empty text succeeds with an empty result, which differs from the failure
        // the malformed inputs give.
        EXPECT_EQ(Base64::Decode(encoded), plain);
    }
    // In turn: a length that is no multiple of four, too much padding, a character outside the
    // alphabet, data after the padding, and padding at the front.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg="})
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(WebFormTest, EncodesFieldsInOrderWithEmptyValuesKept) {
    WebForm form;
    form.AddField("grant_type", "password");
    form.AddField("username", "");
    form.AddField("password", "p@ss word&=");
    // An empty value keeps its name and equals sign. Values are escaped so that their own & and =
    // are not taken for separators between fields.
    EXPECT_EQ(form.Encode(), "grant_type=password&username=&password=p%40ss+word%26%3D");
    EXPECT_EQ(WebForm().Encode(), "");
}

TEST(MultipartFormTest, BuildsTheExactBodyWithAFixedBoundary) {
    MultipartForm form;
    form.SetBoundary("XyZ");
    // A field added without a type gets no Content-Type line, whereas a file without one is sent
    // as application/octet-stream.
    form.AddField("To_User", "");
    form.AddField("Count_Text", "hi\r\nthere", "text/plain; charset=utf-8");
    form.AddFile("Card_Img", std::vector<std::uint8_t>{0x00, 0xFF, 0x0D, 0x0A}, "Moonfair_Birthday_Img.jpg");
    // A raw quote would end the quoted name early and a raw line break would end the header line,
    // so they appear as %22, %0D and %0A.
    form.AddFile("odd\"name", std::string("x"), "a\"b\r\n.mp3", "audio/mpeg");
    const auto encoded = form.Encode();
    EXPECT_EQ(encoded.contentType, "multipart/form-data; boundary=XyZ");
    // The file bytes are built with an explicit length because they start with a zero byte. They
    // also end in a line break of their own, and the one after it belongs to the format, so both
    // must be present.
    const std::string expected =
        std::string(
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"To_User\"\r\n"
            "\r\n"
            "\r\n"
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"Count_Text\"\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "\r\n"
            "hi\r\nthere\r\n"
            "--XyZ\r\n"
            "Content-Disposition: form-data; name=\"Card_Img\"; "
            "filename=\"Moonfair_Birthday_Img.jpg\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n") +
        std::string("\x00\xFF\r\n", 4) +
        "\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"odd%22name\"; filename=\"a%22b%0D%0A.mp3\"\r\n"
        "Content-Type: audio/mpeg\r\n"
        "\r\n"
        "x\r\n"
        "--XyZ--\r\n";
    EXPECT_EQ(encoded.body, expected);
}

TEST(MultipartFormTest, BoundaryNeverOccursInsideAPart) {
    MultipartForm fixed;
    fixed.SetBoundary("abc");
    fixed.AddField("f", "before --abc after");
    // A receiver would take the text --abc in the value for the start of a new part, so Encode
    // throws instead of producing such a body. The clash shows only here, as the field is added
    // after the boundary is set.
    EXPECT_THROW(fixed.Encode(), std::invalid_argument);
    EXPECT_THROW(fixed.SetBoundary("has space"), std::invalid_argument);
    EXPECT_THROW(fixed.SetBoundary(""), std::invalid_argument);

    MultipartForm random;
    random.AddField("f", "value");
    const auto first = random.Encode();
    const auto second = random.Encode();
    // With no boundary set, encoding the same form twice gives two different ones.
    EXPECT_NE(first.boundary, second.boundary);
    EXPECT_EQ(first.body.find("--" + first.boundary + "\r\n"), 0u);
    // The closing line is the boundary plus 6 characters: two dashes before it, two after it and
    // the line break.
    EXPECT_EQ(first.body.substr(first.body.size() - first.boundary.size() - 6),
              "--" + first.boundary + "--\r\n");
}

}  // namespace
