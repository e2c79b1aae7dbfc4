#pragma once

#include "data/basepart.h"
#include "storage/database.h"

#include <QString>
#include <QStringList>

// The tables of the office's publications in the national gazette (DJEN), part of the
// base's schema so that every station shares them: the office's lawyers, whose publications
// are fetched, and the communications fetched, each kept once under the gazette's own id.
// They are the part of the base "publicacoes" (part()), the eighth version of the schema.
namespace PublicationTables {

const BasePart& part();

// advogados: id, nome, oab_numero (digits and at most a letter, no leading zeros), oab_uf,
// buscado_ate (the last day, yyyy-mm-dd, up to which every earlier day of the lawyer's
// publications has been fetched; NULL before the first fetch).
inline const QString kLawyers = QStringLiteral("advogados");
// publicacoes: id (the gazette's), hash, disponibilizacao (yyyy-mm-dd), tribunal, orgao, tipo,
// classe, processo (the case number's digits), processo_mascara, texto, link, destinatarios
// and advogados (one "name<TAB>side" or "name<TAB>number/UF" a line), oabs_escritorio (the
// office's registrations it names, ";12345/SP;678/RJ;"), buscada_em (when it was stored),
// situacao, motivo_cancelamento, registro (the record it was linked to by hand or made for;
// NULL: found by the case number's digits), prazo (the deadline launched from it).
inline const QString kPublications = QStringLiteral("publicacoes");

// Both tables and their indexes, in a base that lacks them (the eighth version of the
// schema); does nothing to a base that has them.
void create(const Database& db);

QStringList tables();

// Every lawyer and publication of `from` copied into `to` (a server's base a base file is sent
// to, a backup of a server's base); rows `to` holds already are kept as they are. Gives the
// publications copied: none from a base made before them. Throws AppError.
qint64 copyRows(const Database& from, const Database& to);

} // namespace PublicationTables
