#pragma once

#include "compiledpart.h"
#include "fieldscanner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The office's HTML form letters (.htm) as templates. HTML is not XML, so the letter is
// read by a small tokenizer of its own: tags (their attributes' quotes respected),
// comments, declarations, the raw text of <script>, <style>, <title> and <textarea>, and
// text with its character references. Only the text is filled; a field may run across
// inline formatting (<b>, <span>, <font>...), never across anything else. What is not
// filled is written back byte for byte.
namespace HtmlPart {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

struct Decoded {
    QString html;
    Encoding encoding = Encoding::Utf8;
    QByteArray byteOrderMark; // written again in front
    bool declared = false;    // by the byte-order mark or a <meta>: other programs read it right
};

// The letter's text, in the encoding its byte-order mark or <meta> declares; without either,
// UTF-8 when the bytes are UTF-8, else Windows-1252 (what the Windows edition wrote).
// Throws AppError for an encoding the program does not write.
Decoded decode(const QByteArray& bytes, const QString& shownName);

// The fields of the letter; throws AppError (naming `shownName`) for too many.
ScannedText scan(const QString& html, const QString& shownName);
CompiledPart compile(const Decoded& letter, const FieldCuts& cuts);

// Appends a value as HTML text in the letter's encoding: markup characters as references,
// line breaks as <br>, runs of blanks kept with &nbsp;, characters the encoding has no
// byte for as numeric references.
void appendValue(Encoding encoding, QStringView value, QByteArray& out);

} // namespace HtmlPart
