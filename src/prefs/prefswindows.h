#pragma once

#include "common/formwindow.h"
#include "common/programfolders.h"
#include "officesettings.h"
#include "ui_accentsdialog.h"
#include "ui_drivedialog.h"
#include "ui_listeditor.h"
#include "ui_officedialog.h"

// "Configurar Acentos": whether accented letters may be typed in the register, kept in
// acentos.ini. The choice in force is the state of its first option at every keystroke.
class AccentsDialog : public FormWindow<Ui::TFRM_Acentos> {
    Q_OBJECT
  public:
    AccentsDialog(const ProgramFolders& folders, QWidget* parent);

    // At start-up: acentos.ini, when there is one.
    void iniciar();
    bool accentsAllowed() const { return ui.Rpacentos->isChecked(); }
    // "Gravar".
    void BgravarClick();

  signals:
    void accentsAllowedChanged(bool allowed);

  private:
    const ProgramFolders& m_folders;
};

// "Cadastrar Estados e Cidades": edits the lists of cities and states.
class ListEditor : public FormWindow<Ui::TForm4> {
    Q_OBJECT
  public:
    ListEditor(const ProgramFolders& folders, QWidget* parent);

    void BcidadesClick();
    void BestadosClick();

  signals:
    // A list was saved: the register's client boxes take it.
    void listSaved(bool cities, const QStringList& entries);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Sorts a box, writes its file, shows the file again and hands the list on.
    void saveList(QPlainTextEdit* box, const QString& file, bool cities);

    const ProgramFolders& m_folders;
};

// "Drive CD/DVD": a drive letter kept in letra.ini; nothing reads it.
class DriveDialog : public FormWindow<Ui::TFRM_Drive> {
    Q_OBJECT
  public:
    DriveDialog(const ProgramFolders& folders, QWidget* parent);
    void BletraClick();

  private:
    const ProgramFolders& m_folders;
};

// "Escritório": the office's own preferences, kept in escritorio.ini: its name, printed at the
// head of listings; the city its documents are dated at; and the folder its document templates
// are kept in (empty: the Modelos folder of the user's settings).
class OfficeDialog : public FormWindow<Ui::TFRM_Escritorio> {
    Q_OBJECT
  public:
    OfficeDialog(const ProgramFolders& folders, QWidget* parent);

    // At start-up: escritorio.ini, when there is one.
    void iniciar();
    // As typed in the window, saved or not.
    OfficeSettings settings() const;
    // As last read or saved: what the program uses.
    const OfficeSettings& savedSettings() const { return m_saved; }
    // "Gravar".
    void BgravarClick();

  signals:
    // The preferences in force, at start-up and each time they are saved.
    void settingsChanged(const OfficeSettings& settings);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fill(const OfficeSettings& settings);
    void chooseTemplatesFolder();
    void limitName();

    const ProgramFolders& m_folders;
    OfficeSettings m_saved;
};
