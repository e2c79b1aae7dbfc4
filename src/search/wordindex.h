#pragma once

#include "data/basepart.h"
#include "storage/database.h"

#include <QString>
#include <QStringList>

// The index of every word of every record, the notes included, that the word search reads.
// On a base file it is an FTS5 table over clientes holding no copy of the texts (external
// content), kept by triggers on clientes; on a server, a tsvector column that the server
// computes from the record's columns (accents taken out by unaccent, words as a Portuguese
// configuration without stemming reads them) and a GIN index over it. Both read the same
// words from the same texts: a word is a run of letters and digits, anything else separates.
// It is the part of the base "palavras" (part()), the ninth version of the schema; it has no
// rows of its own to copy, and is made again in a copy of the base.
namespace WordIndex {

const BasePart& part();

// The FTS5 table of a base file.
inline const QString kTable = QStringLiteral("clientes_palavras");
// The tsvector column of a server's clientes, its index, its text search configuration and
// the function that takes a text's accents out and leaves its words apart.
inline const QString kVectorColumn = QStringLiteral("palavras");
inline const QString kVectorIndex = QStringLiteral("ix_palavras");
inline const QString kConfiguration = QStringLiteral("velmora_portugues");
inline const QString kWordsFunction = QStringLiteral("velmora_palavras");

// The record columns indexed, in the index's order: every one but the record's number.
const QStringList& columns();

// How much a match in a column counts: 'A' the client's name, 'B' the opposing party and the
// case number, 'C' the other fields, 'D' the four annotation blocks.
char weightClass(const QString& column);

// Makes the index where there is none, empty on a base file (build fills it). On a server the
// column is computed for every record at once (with a wait shown, as its length is not
// known). Needs, on a server, the right to create the unaccent extension (its owner has it).
// Throws AppError.
void create(const Database& db);
// Fills the index of a base file that is not kept (a base made without its indexes, one whose
// indexes were dropped for many writes, or an older base), with its progress shown, and
// keeps it from then on; on a server, builds the GIN index. Nothing when it is there already.
void build(const Database& db);
// Stops keeping the index until build (many records written at once are indexed once at
// the end).
void drop(const Database& db);

// Whether the index is kept on every write, so that it holds every record.
bool kept(const Database& db);

} // namespace WordIndex
