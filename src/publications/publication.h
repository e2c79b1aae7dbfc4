#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// A lawyer's registration at the bar: the OAB number and the state (UF) that issued it. The
// same number in another state is another lawyer. The number is kept without leading zeros
// and without the dots and dashes people type ("012.345-A" is "12345A"), as the gazette
// gives it, so two spellings of one registration compare equal.
struct OabRegistration {
    QString number; // digits and at most a letter suffix, no leading zeros
    QString state;  // two upper-case letters

    // The registration as typed by a person or sent by the gazette; empty parts when the
    // text holds none.
    static OabRegistration from(const QString& number, const QString& state);
    static QString normalisedNumber(const QString& number);
    static QString normalisedState(const QString& state);
    // The 27 states (UF) that issue registrations, in alphabetical order.
    static QStringList states();

    bool isValid() const;
    // "12345/SP", how people write it and how a publication names the office's lawyer.
    QString text() const;

    friend bool operator==(const OabRegistration&, const OabRegistration&) = default;
};

// A lawyer of the office, whose publications the office follows.
struct OfficeLawyer {
    QString name;
    OabRegistration oab;
};

// A party the communication is addressed to: its name and side ("A" plaintiff, "P" defendant,
// as the gazette writes it).
struct PublicationRecipient {
    QString name;
    QString side;
};

// A lawyer the communication names.
struct PublicationLawyer {
    QString name;
    OabRegistration oab;
};

// One communication of the national electronic gazette (DJEN), its texts checked and
// cleaned: line breaks as "\n", no control characters, names on one line. Dates are the
// gazette's: `availableOn` is the day it was made available, which counts a deadline.
struct Publication {
    qint64 id = 0;          // the gazette's number for the communication
    QString hash;           // the gazette's fingerprint of it; the same across republications
    QDate availableOn;      // data_disponibilizacao
    QString court;          // siglaTribunal: "TJSP"
    QString kind;           // tipoComunicacao: "Intimação", "Edital", ...
    QString organ;          // nomeOrgao: the court's division
    QString text;           // the communication, or the reason it was cancelled
    QString caseDigits;     // numero_processo: the case number's digits
    QString caseNumber;     // numeroprocessocommascara: as printed, may be empty
    QString className;      // nomeClasse, as the gazette writes it
    QString link;           // the document's address (http or https only), may be empty
    bool cancelled = false; // cancelled after publication: `text` holds the reason
    QString cancelReason;   // motivo_cancelamento
    QList<PublicationRecipient> recipients;
    QList<PublicationLawyer> lawyers;     // every lawyer it names
    QList<OabRegistration> officeLawyers; // those of them who are the office's
};
