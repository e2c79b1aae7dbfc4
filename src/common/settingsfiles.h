#pragma once

#include <QString>

// Every file and folder name the program reads or writes, in one place. Settings files
// are addressed as the settings folder (meudir) + name; the database as minhabase + kBase.
namespace SettingsFiles {

inline const QString kSettingsSubfolder = QStringLiteral("Belvoran/velmora7/");

// In the program folder.
inline const QString kDataFolder = QStringLiteral("Dados");
inline const QString kWin98Marker = QStringLiteral("win98.ini");
inline const QString kDiversosFolder = QStringLiteral("Diversos");

// In the database folder.
inline const QString kBase = QStringLiteral("base.mdb");

// In the settings folder.
inline const QString kRede = QStringLiteral("rede.ini");
inline const QString kBackup = QStringLiteral("backup.ini");
inline const QString kCampos = QStringLiteral("campos.ini");
inline const QString kFont = QStringLiteral("font.ini");
inline const QString kAcentos = QStringLiteral("acentos.ini");
inline const QString kLetra = QStringLiteral("letra.ini");
// "sim" when listings mark the case numbers and CPFs whose check digits do not match.
inline const QString kNumeros = QStringLiteral("numeros.ini");
// The lawyers' calendar: its address, user, and the events' length and reminders.
inline const QString kAgenda = QStringLiteral("agenda.ini");
// The usual deadlines offered for a new deadline's description.
inline const QString kUsualDeadlines = QStringLiteral("prazos.txt");
// Whether "Prazos da Semana" opens at start-up, and a new deadline's warning, as a profile file.
inline const QString kDeadlinePreferences = QStringLiteral("prazos.ini");
// The office's own preferences, as a profile file: its name (printed at the head of listings),
// the city its documents are dated at, the folder of its document templates when it keeps them
// elsewhere.
inline const QString kEscritorio = QStringLiteral("escritorio.ini");
// The document templates filled from a record, unless escritorio.ini names another folder.
inline const QString kTemplatesFolder = QStringLiteral("Modelos/");
// The gazette's API address on its first line, for an office behind a proxy (and tests).
inline const QString kDjen = QStringLiteral("djen.ini");
// The publications window's preferences: whether this station fetches by itself.
inline const QString kPublicacoes = QStringLiteral("publicacoes.ini");
// The courts' public database (DataJud): its API's address on the first line (the official one
// when empty), its key on the second (the public key the CNJ publishes when empty), the
// seconds between two requests on the third.
inline const QString kDatajud = QStringLiteral("datajud.ini");
// The Banco Central's series (SGS): its API's address on the first line (the official one when
// empty); the months fetched are kept in the folder beside it.
inline const QString kIndices = QStringLiteral("indices.ini");
inline const QString kIndicesFolder = QStringLiteral("indices/");
// The movements window's preferences: whether this station checks every case once a day.
inline const QString kAndamentos = QStringLiteral("andamentos.ini");
// In a shared folder, held by the station doing the day's check of the movements.
inline const QString kMovementsLock = QStringLiteral("andamentos.trava");
inline const QString kListsFolder = QStringLiteral("Dados/comarcas/");
inline const QString kCities = kListsFolder + QStringLiteral("comarcas.txt");
inline const QString kStates = kListsFolder + QStringLiteral("estados.txt");
inline const QString kHelp = QStringLiteral("ajuda.pdf");
inline const QString kListing = QStringLiteral("temp.htm");
// The first part of a listing too long for the browser to show whole.
inline const QString kListingShown = QStringLiteral("temp-tela.htm");
inline const QString kEmptyPage = QStringLiteral("zero.htm");
inline const QString kUnpackedPacket = QStringLiteral("Agenda.xml");

} // namespace SettingsFiles
