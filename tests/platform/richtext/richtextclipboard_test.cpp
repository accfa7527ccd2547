/*
 * Tests the rich text clipboard helpers. A document, or raw RTF bytes, goes onto the application
 * clipboard as RTF, HTML and plain text, and comes back either as the stored bytes or as a parsed
 * document. documentOfMimeData prefers RTF, then HTML, then plain text. Broken RTF throws RtfError
 * and leaves the clipboard as it was. Each test writes or clears the shared clipboard before
 * reading it.
 */
#include "documentdescription.h"
#include "platform/richtext/richtextclipboard.h"
#include "platform/richtext/rtf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace richtext {
namespace {

// Two runs with different formats (bold, then red) and non-ASCII characters, so a round trip must
// keep both the formatting and the characters.
std::unique_ptr<QTextDocument> formattedDocument() {
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Arial")});
    bold.setFontPointSize(11);
    cursor.insertText(QStringLiteral("Grüße "), bold);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    red.setFontFamilies({QStringLiteral("Arial")});
    red.setFontPointSize(11);
    cursor.insertText(QStringLiteral("5 €"), red);
    return document;
}

TEST(RichTextClipboard, DocumentGoesOnTheClipboardInEveryForm) {
    const auto document = formattedDocument();
    putOnClipboard(*document);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Each of the RTF MIME types must carry valid RTF, not just one of them.
    for (const QString& type : rtfMimeTypes())
        EXPECT_TRUE(isRtf(data->data(type))) << type.toStdString();
    EXPECT_EQ(data->text(), QStringLiteral("Grüße 5 €"));
    EXPECT_TRUE(data->hasHtml());

    const auto pasted = documentOnClipboard();
    ASSERT_NE(pasted, nullptr);
    // Descriptions are compared rather than plain text, so the formatting itself must survive the
    // round trip.
    EXPECT_EQ(describeDocument(*pasted), describeDocument(*document));
}

TEST(RichTextClipboard, RtfBytesTravelUnchanged) {
    const QByteArray rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\b Baustein\par})";
    // The bytes read back are identical, while the plain-text form is derived from them.
    putRtfOnClipboard(rtf);
    EXPECT_EQ(rtfOnClipboard(), rtf);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Baustein"));
}

TEST(RichTextClipboard, BrokenRtfDoesNotGoOnTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    // A thousand unclosed braces make the RTF fail to parse; the old text "vorher" remaining shows
    // the clipboard was never replaced.
    EXPECT_THROW(putRtfOnClipboard("{\\rtf1" + QByteArray(1000, '{')), RtfError);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
}

TEST(RichTextClipboard, TextFileGoesOnTheClipboardAsPlainText) {
    // Bytes without an RTF header; the expected text shows them read as Latin-1, with CRLF turned
    // into a single line feed.
    putRtfOnClipboard("Gr\xfc\xdf"
                      "e\r\nZeile 2");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Grüße\nZeile 2"));
    EXPECT_EQ(plainTextOfRtf(rtfOnClipboard()), QStringLiteral("Grüße\nZeile 2"));
}

TEST(RichTextClipboard, RtfOfAClipboardWithoutRtf) {
    QGuiApplication::clipboard()->setText(QStringLiteral("nur Text\nzwei"));
    // Plain text alone is turned into RTF whose plain text equals the original.
    EXPECT_EQ(plainTextOfRtf(rtfOnClipboard()), QStringLiteral("nur Text\nzwei"));

    QGuiApplication::clipboard()->clear();
    // An empty clipboard gives empty bytes and a null document rather than an error.
    EXPECT_TRUE(rtfOnClipboard().isEmpty());
    EXPECT_EQ(documentOnClipboard(), nullptr);
}

TEST(RichTextClipboard, MimeDataChoosesTheRichestReadableForm) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString html;
        QString text;
        QString expected; // plain text of the document; null: none, "!": RtfError
    };
    const Case cases[] = {
        {"RtfFirst", R"({\rtf1 aus RTF})", QStringLiteral("<b>aus HTML</b>"),
         QStringLiteral("aus Text"), QStringLiteral("aus RTF")},
        {"HtmlWithoutRtf",
         {},
         QStringLiteral("<b>aus HTML</b>"),
         QStringLiteral("aus Text"),
         QStringLiteral("aus HTML")},
        {"TextAlone", {}, {}, QStringLiteral("aus Text"), QStringLiteral("aus Text")},
        {"BrokenRtfFallsBack",
         "{\\rtf1" + QByteArray(2000, '{'),
         {},
         QStringLiteral("aus Text"),
         QStringLiteral("aus Text")},
        {"BrokenRtfAlone", "{\\rtf1" + QByteArray(2000, '{'), {}, {}, QStringLiteral("!")},
        {"Nothing", {}, {}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        // Only non-empty forms are set, so a form a case leaves out is really absent from the MIME
        // data.
        if (!c.rtf.isEmpty())
            data.setData(QStringLiteral("application/rtf"), c.rtf);
        if (!c.html.isEmpty())
            data.setHtml(c.html);
        if (!c.text.isEmpty())
            data.setText(c.text);
        if (c.expected == QLatin1String("!")) {
            EXPECT_THROW(documentOfMimeData(data), RtfError);
            continue;
        }
        const auto document = documentOfMimeData(data);
        if (c.expected.isNull()) {
            EXPECT_EQ(document, nullptr);
            continue;
        }
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->toPlainText(), c.expected);
    }
}

} // namespace
} // namespace richtext
