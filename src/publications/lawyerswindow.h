#pragma once

#include "common/formwindow.h"
#include "officelawyers.h"
#include "ui_lawyerswindow.h"

class DataModule;

// "Advogados do Escritório": the lawyers whose publications the office follows, by name, OAB
// number and state, kept in the base so that every station fetches the same.
class LawyersWindow : public FormWindow<Ui::TFRM_Advogados> {
    Q_OBJECT
  public:
    explicit LawyersWindow(QWidget* parent);
    void attachData(DataModule* dataModule);

    // Shown with the list as the base holds it now.
    void open();
    void BtnIncluirAdvogadoClick();
    void BtnExcluirAdvogadoClick();

  signals:
    // A lawyer was added or removed.
    void lawyersChanged();

  private:
    bool reload();
    bool baseOpen();

    DataModule* m_data = nullptr;
    QList<OfficeLawyers::Stored> m_lawyers;
};
