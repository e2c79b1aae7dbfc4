#pragma once

#include <QString>
#include <QStringView>

// The text a reader sees in an HTML text the courts send (a whole document, or a few tags in a
// text): read with libxml2's HTML parser, never rendered, no link followed and nothing loaded.
// Paragraphs, headings and other blocks become lines (a paragraph apart from its neighbours by
// an empty line), <br> a line break, a table's rows lines with their cells apart by a tab; the
// entities are decoded (a no-break space is a space); scripts, styles, the head and comments are
// left out; blanks are collapsed as a browser does, except inside <pre>. A text whose markup
// does not lay out lines (only entities, <b>, <i>, <span>...) keeps its own line breaks.
namespace HtmlText {

struct Sniffed {
    // It has the structure of HTML: tags that lay out lines (paragraphs, breaks, blocks,
    // tables), a document's declaration, or characters written as references. A court's plain
    // text may quote a tag (a "<b>" typed, an e-mail's <script>): tags that lay out no lines
    // make no HTML, and a text quoting a script or a style is plain even with a reference.
    bool html = false;
    bool lines = false; // some of its tags lay out lines: paragraphs, breaks, blocks, tables
};
// What a text holds, from the names of its tags and references alone.
Sniffed sniff(QStringView text);

// The text shown for `html`; at most as long as `html`.
QString plainText(const QString& html);

} // namespace HtmlText
