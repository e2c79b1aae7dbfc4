#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// A lawyer's registration at the bar: the OAB number and the state (UF) that issued it. The
// same number in another state is another lawyer. The number is kept as its digits without
// leading zeros and the letters after them, without the dots and dashes people type
// ("012.345-A" is "12345A"), so two spellings of one registration compare equal; the state's
// letters the gazette sometimes writes in front ("RS062492") are read as the state.
struct OabRegistration {
    QString number; // digits, no leading zeros, and the letter suffix when there is one
    QString state;  // two upper-case letters

    // The registration as typed by a person or sent by the gazette; empty parts when the
    // text holds none. The state in front of the number, when there is one, is the state.
    static OabRegistration from(const QString& number, const QString& state);
    static QString normalisedNumber(const QString& number);
    static QString normalisedState(const QString& state);
    // The 27 states (UF) that issue registrations, in alphabetical order.
    static QStringList states();

    bool isValid() const;
    // "12345/SP", how people write it and how a publication names the office's lawyer.
    QString text() const;
    // The number without its letter suffix: "46601A" and "46601" are the same lawyer's unless
    // the office has both.
    QString digits() const;

    friend bool operator==(const OabRegistration&, const OabRegistration&) = default;
};

// A lawyer of the office, whose publications the office follows.
struct OfficeLawyer {
    QString name;
    OabRegistration oab;
};

// A party the communication is addressed to: its name and side ("A" plaintiff, "P" defendant,
// "T" a third party, as the gazette writes it).
struct PublicationRecipient {
    QString name;
    QString side;
};

// A lawyer the communication names.
struct PublicationLawyer {
    QString name;
    OabRegistration oab;
};

// Why a communication the gazette sent for one of the office's lawyers is not the office's: it
// names no lawyer, or only lawyers who are not the office's (the same number in another state,
// say). It is kept all the same, set aside.
enum class SetAside { No, NamesNoLawyer, OtherLawyers };

// One communication of the national electronic gazette (DJEN), its texts checked and
// cleaned: line breaks as "\n", no control characters, names on one line. Dates are the
// gazette's: `availableOn` is the day it was made available, which counts a deadline. Its text
// is kept as the court sent it, an HTML text too (PublicationText::readable gives what a reader
// sees).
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
    QList<OabRegistration> officeLawyers; // the office's registrations of those it names
    SetAside setAside = SetAside::No;     // when it names none of the office's lawyers
};

// The office's registrations among those a communication names: the same registration, or,
// when the office has no such, the same number without the letter suffix in the same state.
QList<OabRegistration> officeRegistrationsIn(const QList<PublicationLawyer>& named,
                                             const QList<OfficeLawyer>& office);
// Why a communication naming none of the office's lawyers is set aside, from the lawyers it
// names; and the same in Portuguese: "não nomeia advogado com inscrição na OAB" or "nomeia só
// advogados de fora do escritório (123/MG)".
SetAside setAsideOf(const QList<PublicationLawyer>& named);
QString setAsideReason(const Publication& publication);
