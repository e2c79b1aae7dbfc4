#pragma once

#include "data/basepart.h"
#include "storage/database.h"

#include <QString>

// The calculations an office keeps with a record, part of the base so that every station
// shares them, a backup keeps them and a base sent to a server carries them:
//
//   calculos   one row per calculation kept: the record ("Código"), its title, what it asks
//              (pedido: the installments, payments, rule and conventions, as JSON), the date it
//              ran to and the total it gave (centavos), when and by whom it was kept
//
// The part of the base "calculos" (part()), the sixteenth version of the schema. A record
// deleted keeps its calculations under its number, as its movements are kept.
namespace CalculationTables {

const BasePart& part();

inline const QString kCalculations = QStringLiteral("calculos");
inline const QString kChangeChannel = QStringLiteral("velmora_calculos");

// Makes the table where it is missing: the sixteenth version of the schema.
void create(const Database& db);

} // namespace CalculationTables
