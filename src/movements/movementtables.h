#pragma once

#include "data/basepart.h"
#include "storage/database.h"

#include <QString>
#include <QStringList>

// The tables of the cases' movements as the courts' public database (DataJud) gives them, part
// of the base's schema so that every station shares them, a backup keeps them and a base sent
// to a server carries them:
//
//   andamentos           one row per movement of a record's case, each once across every
//                        check: the record ("Código"), the case number's digits (processo),
//                        the court and instance (tribunal, grau), the TPU code, the name, the
//                        complements as text, its time (data_hora, UTC, "2024-01-10T14:30:00Z"),
//                        the division (orgao), the key that tells it from every other (chave),
//                        when it was received, and when and by whom it was seen (lido_em and
//                        lido_por; NULL: not yet seen), the deadline launched from it (prazo)
//   andamentos_processos one row per record asked: when it was last asked and last answered,
//                        what DataJud calls its class, subjects and division, its instances,
//                        DataJud's last update of it, and why the last check failed (falha)
//   andamentos_dia       the office's day checks: the day, the station that did it and when
//                        it began and ended (once a day, whatever station does it)
//
// Times are ISO 8601 text, as the history keeps them. They are the part of the base
// "andamentos" (part()), the twelfth version of the schema.
//
// "Pesquisar em tudo" finds a record by its movements' names and complements too: on a base
// file through an FTS5 table over andamentos (andamentos_palavras) kept by triggers, on a server
// through a tsvector column of andamentos (palavras) and its GIN index, both reading words as the
// index of the records does (see wordindex.h).
namespace MovementTables {

const BasePart& part();

inline const QString kMovements = QStringLiteral("andamentos");
inline const QString kCases = QStringLiteral("andamentos_processos");
inline const QString kDays = QStringLiteral("andamentos_dia");
// The channel a server announces every change of these tables on.
inline const QString kChangeChannel = QStringLiteral("velmora_andamentos");
// The index of the movements' words: a base file's FTS5 table, a server's column.
inline const QString kWordTable = QStringLiteral("andamentos_palavras");
inline const QString kWordColumn = QStringLiteral("palavras");

QStringList tables();

// Makes the tables and their indexes where they are missing (and on a server the notice of
// their changes): the twelfth version of the schema. Does nothing to a base that has them.
void create(const Database& db);
// Whether the base has them (a base file of an earlier version may not).
bool present(const Database& db);
// The action of the event that tells, in a record's history, the movements of its case marked
// seen at once: their count under "andamentos", each one's time in Brasília and name under
// "lidos", a line each ("05/03/2026 14:30 Intimação"). On a server a trigger writes it.
inline const QString kSeenEvent = QStringLiteral("andamentos lidos");

// A record's movements as the word search shows where it found them: each one's name and
// complements, newest first, at most `most`.
QStringList textsOf(const Database& db, qint64 record, int most);

// Every row of `from` copied into `to` (a server's base a base file is sent to, a backup of a
// server's base), each with its id; rows `to` holds already are kept as they are. Gives the
// movements copied: none from a base made before them. Throws AppError.
qint64 copyRows(const Database& from, const Database& to);

} // namespace MovementTables
