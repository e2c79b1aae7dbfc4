#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reading a publication's text as people read it: an HTML text as the text a reader sees,
// letter case and accents left out, its case number found however it is punctuated, the
// lawyers' names found across line breaks.
namespace PublicationText {

// The text a reader sees: a text that is HTML (see HtmlText::sniff) made plain, a plain text
// (one quoting a tag too) as it is, with its line breaks.
QString readable(const QString& text);

// The text in lower case and without accents, character for character: a position in it is
// the same position in the text.
QString fold(const QString& text);

// A stretch of the text to show highlighted.
struct Range {
    enum class Kind { CaseNumber, Name };
    qsizetype start = 0;
    qsizetype length = 0;
    Kind kind = Kind::Name;
    friend bool operator==(const Range&, const Range&) = default;
};

// Where the text names the case (its digits, with or without the usual punctuation) and each
// of the names (whole words, any case or accents, any blanks or breaks between words), in the
// order they come; overlapping stretches are kept once.
QList<Range> highlights(const QString& text, const QString& caseDigits, const QStringList& names);

} // namespace PublicationText
