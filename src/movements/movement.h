#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A case as the courts' public database (DataJud) describes it, read from one hit of its
// answer: one instance of the case (G1, G2, JE, TR...) with its class, subjects, division
// and movements. One number may give several hits, one per instance.

// Why a movement usually opens a deadline for the office: an intimation, a citation, a
// judgment, a dispatch. Found by its code in the CNJ's table of movements (TPU) or by the
// words of its name and complements.
enum class DeadlineHint { None, Intimation, Citation, Judgment, Dispatch };

// One movement as the court sent it, its texts checked and cleaned.
struct Movement {
    qint64 code = 0;         // the TPU code; 0 when the court sent none
    QString name;            // as sent; empty when the court sent none (see shownName)
    QDateTime when;          // UTC
    QStringList complements; // the tabled complements, each "name: value" or its name
    QString division;        // the division the movement names, or the hit's
    QString instance;        // the hit's grau: G1, G2, JE, TR...
    QString court;           // the hit's tribunal: TJSP...
    int occurrence = 0;      // how many identical movements came before it in the same hit

    // The name, or "Movimento <code>" when the court sent none.
    QString shownName() const;
    QString complementsText() const { return complements.join(QStringLiteral("; ")); }
    // What tells this movement from every other of the case across runs: its court,
    // instance, code, time, name, complements and occurrence (identical movements the court
    // sends twice in one hit are two movements).
    QString key() const;
    DeadlineHint hint() const { return hintOf(code, name, complements); }

    static DeadlineHint hintOf(qint64 code, const QString& name, const QStringList& complements);
    // "Intimação", "Citação", "Julgamento", "Despacho"; empty for None.
    static QString hintName(DeadlineHint hint);
    // The time as the base keeps it: "2024-01-10T14:30:00Z" (UTC, orders as text).
    static QString storedTime(const QDateTime& when);
    // A time as the courts count it, in Brasília (America/Sao_Paulo), whatever this computer's
    // zone: its day is the day a deadline counts from. And as the windows show it,
    // "04/12/2025 22:33".
    static QDateTime inBrasilia(const QDateTime& when);
    static QString shownTime(const QDateTime& when);
};

struct CaseHit {
    QString id;        // the index's _id, to know a hit met twice across pages
    QString digits;    // numeroProcesso
    QString court;     // tribunal
    QString instance;  // grau
    QString className; // classe.nome
    QStringList subjects;
    QString division;    // orgaoJulgador.nome
    QString system;      // sistema.nome
    QDateTime updatedAt; // dataHoraUltimaAtualizacao, UTC; invalid when absent
    QList<Movement> movements;
};
