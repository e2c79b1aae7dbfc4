#pragma once

#include <QString>
#include <QStringList>

// The lawyers a record's Advogado field names. People write it freely: one field may name
// several lawyers ("Dra. Ana Müller, Dr. José Araújo", "Ana Müller e José Araújo"), each with
// or without "Dr."/"Dra.", accents or an OAB number beside the name.
namespace LawyerNames {

// A lawyer's name as it is compared: letter case, accents, titles ("Dr.", "Dra.", "Doutor",
// "Adv."), punctuation, an OAB number and what stands between parentheses left out. "" when
// nothing of a name is left.
QString key(const QString& name);

// The lawyers a field names, split at ",", ";", "&" and " e ", each as written (blanks
// tidied, titles kept) and once by its key, in order.
QStringList names(const QString& field);

// The keys of the lawyers a field names, each once, in order.
QStringList keys(const QString& field);

// Whose records a list holds, by the lawyers their Advogado field names: every record, the
// records naming one lawyer, or those naming none of the office's lawyers.
struct Choice {
    enum class Kind { Everyone, Lawyer, NoneOf } kind = Kind::Everyone;
    // The chosen lawyer's key, or the keys of the office's lawyers for NoneOf.
    QStringList keys;

    static Choice everyone() { return {}; }
    static Choice lawyer(const QString& name) { return {Kind::Lawyer, {key(name)}}; }
    static Choice noneOf(const QStringList& officeLawyers);

    bool isEveryone() const { return kind == Kind::Everyone; }
    bool accepts(const QString& field) const;
};

} // namespace LawyerNames
