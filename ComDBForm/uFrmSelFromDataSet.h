#pragma once
// TFrmSelFromDataSet: the generic picker over the rows of a query text
// (GetFromDataSet). The rows come from QEL_R_DTARIF_PACK.GET_DATASET, which
// runs one SELECT only; multi mode when the text holds "RCHECK". An item
// holds the row: [ID as float, [name, value] of every further column].

#include "uSelectBaseFrm.h"

#include <QRect>

class TDBGrid;
class TOraStoredProc;
class TPanel;

class TFrmSelFromDataSet : public TSelectBaseFrm {
    Q_OBJECT
public:
    using TSelectBaseFrm::TSelectBaseFrm;

    // Runs the text and lays the columns out (before GetList).
    void OpenText(const QString &sqlText);
    // The wanted screen point; (0, 0) keeps the designed position.
    void SetWantedPoint(int x, int y);
    std::unique_ptr<TDBItem> GetDBItem() override;

    TPanel *Panel2 = nullptr;
    TPanel *Pan_Separator = nullptr;
    TToolButton *btnApply = nullptr;
    TToolButton *btnCancel = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TOraStoredProc *SP_DS = nullptr;

protected:
    void CreateComponents() override;
    void FormShow(QObject *sender) override;
    void FormActivate(QObject *sender) override;
    void LoadGlyphs() override;

private:
    void Place();

    bool m_placed = false;
    int m_x = 0;
    int m_y = 0;
};

// Where a window of that size goes for the wanted point: above and to the
// left of it (less 16) where it would pass the screen's edge from there, at
// it otherwise.
QPoint PlaceNearPoint(const QSize &window, const QPoint &wanted, const QSize &screen);

// The caller's side of GetFromDataSet.
bool SelectFromDataSet(TOraSession *session, const QString &shema, TDBItemList *list, const QString &sqlText, int x,
                       int y, const QString &caption);
