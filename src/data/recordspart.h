#pragma once

#include "basepart.h"

// The first part of the base: the records (table clientes, made and upgraded with their keys
// by Schema), their change history, and the base's own bookkeeping: its identity, and on a
// server its version and the commit tokens. Its steps are the schema's second (the history,
// and on a server the notice of every change of the records), third (the identity), sixth (on
// a server, the history written by triggers), tenth (the history's index by time) and
// eleventh (on a server, the commit tokens). The records and their history are copied by the
// backup and the sending to a server themselves, which number and check them.
namespace RecordsPart {

inline const QString kName = QStringLiteral("registros");

const BasePart& part();

} // namespace RecordsPart
