#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

// Finds the fields ("{{Nome}}") of a document whose text comes in pieces: a word processor
// splits a paragraph's text into runs of formatting, and may split a field among several
// runs when it was typed in two goes or spell-checked. The document's reader gives each
// piece of text with its number, in order, and says where paragraphs start and end and
// where something that is not text (a tab, a picture, a line break) stands between two
// pieces; a field is found across pieces of one paragraph, never across such a thing.
// Braces that make no field ("{{Nome" without its "}}") are noted with the text around them.
class FieldScanner {
  public:
    // Field occurrences a template may have.
    static constexpr int kMaxMatches = 10000;
    // Stray braces noted, at most.
    static constexpr int kMaxStrays = 100;

    // `shownName` names the template in messages.
    explicit FieldScanner(QString shownName) : m_shownName(std::move(shownName)) {}

    struct Match {
        QString typed; // the field's name as typed between the braces, trimmed
        int firstPiece;
        int firstOffset; // where "{{" starts in the first piece
        int lastPiece;
        int lastEnd;   // just after "}}" in the last piece
        int namePiece; // where the name's first letter is
    };

    // Braces that make no field.
    struct Stray {
        enum class Kind { Opening, Closing, Nameless } kind; // "{{" alone, "}}" alone, "{{ }}"
        QString around;                                      // the text about them, on one line
    };

    void startParagraph();
    void endParagraph();
    void piece(int number, QStringView text);
    void separator();

    // Every field found, in document order (the paragraphs still open are ended first).
    QList<Match> matches();
    // The stray braces found, in the order their paragraphs ended (call matches() first).
    const QList<Stray>& strays() const { return m_strays; }

  private:
    struct Paragraph {
        QString text;
        struct Span {
            int number;
            int begin; // in text
            int length;
        };
        QList<Span> spans;
    };
    void scan(const Paragraph& paragraph);
    void noteStrays(const QString& text, const QList<std::pair<int, int>>& fields);

    QString m_shownName;
    QList<Paragraph> m_open;
    QList<Match> m_matches;
    QList<Stray> m_strays;
};

// What a part of a template holds: its fields, its stray braces, and (in a Word or LibreOffice
// part) the pieces of text each field of the word processor shows as its result, by the
// field's number in the part: {first, last} piece, or {-1, -1} for a field with no text; and
// the instructions of each (Word's field codes: " HYPERLINK \"https://...\" ").
struct ScannedText {
    QList<FieldScanner::Match> matches;
    QList<FieldScanner::Stray> strays;
    QList<std::pair<int, int>> fieldResults;
    QStringList fieldInstructions;
};

// What becomes of the pieces of text that hold fields: the field's whole text, from "{{"
// to "}}", is cut out, and the value goes where the name began, so it takes the formatting
// of the run where the name starts (not that of the braces, if they were formatted apart).
class FieldCuts {
  public:
    struct Cut {
        int begin;
        int end;
        int field; // the value put at `begin`: an index into the template's fields, or -1
    };
    // `fieldOf(match)` gives the field a match is filled with, or -1 to leave it as typed.
    template <typename FieldOf>
    static FieldCuts of(const QList<FieldScanner::Match>& matches, FieldOf fieldOf) {
        FieldCuts cuts;
        for (const FieldScanner::Match& match : matches) {
            const int field = fieldOf(match);
            if (field >= 0)
                cuts.add(match, field);
        }
        return cuts;
    }

    // The cuts of one piece, in order; nullptr for a piece left as it is.
    const QList<Cut>* of(int piece) const;
    bool isEmpty() const { return m_cuts.isEmpty(); }

    // Walks a piece's text: `keep(text)` for what stays, `value(field)` where a value goes.
    template <typename Keep, typename Value>
    static void walk(QStringView text, const QList<Cut>& cuts, Keep keep, Value value) {
        qsizetype at = 0;
        for (const Cut& cut : cuts) {
            const qsizetype begin = qBound<qsizetype>(at, cut.begin, text.size());
            if (begin > at)
                keep(text.mid(at, begin - at));
            if (cut.field >= 0)
                value(cut.field);
            at = qBound<qsizetype>(begin, cut.end, text.size());
        }
        if (at < text.size())
            keep(text.mid(at));
    }

  private:
    void add(const FieldScanner::Match& match, int field);
    QHash<int, QList<Cut>> m_cuts;
};
