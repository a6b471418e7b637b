#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

#include "shared/widgets/filter_option.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;

// A panel that edits a working copy of a list screen's filter values, one control per filter,
// and hands the copy back on "تطبيق" or empties it on "إعادة تعيين". The copy starts from the
// initial values once; closing the panel without applying throws it away.
class FilterPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterPanel)
public:
    // Opens a date picker and answers through the callback (nothing when cancelled).
    using DatePicker = std::function<void(QWidget *parent, QDate initial, QDate first, QDate last,
        std::function<void(std::optional<QDate>)> done)>;

    FilterPanel(
        const QList<FilterOption> &filters, const FilterValues &initialValues, QWidget *parent = nullptr);

    const QList<FilterOption> &filters() const { return m_filters; }
    // The working copy.
    const FilterValues &values() const { return m_values; }
    // The header's count text ("2 فلتر نشط"), empty while no value is active.
    QString activeCountText() const;

    // Tests answer the date picker themselves.
    void setDatePicker(DatePicker picker) { m_datePicker = std::move(picker); }

signals:
    void filtersApplied(const FilterValues &values);
    // After the working copy has been emptied; the panel stays open.
    void filtersReset();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Control
    {
        FilterOption option;
        QLineEdit *text = nullptr;
        QComboBox *combo = nullptr;
        QLineEdit *from = nullptr;
        QLineEdit *to = nullptr;
        QList<QPushButton *> chips;
        QSlider *slider = nullptr;
        QLabel *sliderLabel = nullptr;
    };

    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildFooter();
    QWidget *buildControl(const FilterOption &option);
    void updateFilterValue(const QString &key, const FilterValue &value);
    void render();
    void selectDate(const QString &key, bool start);
    void applyFilters();
    void resetFilters();

    QList<FilterOption> m_filters;
    FilterValues m_values;
    QList<Control> m_controls;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    DatePicker m_datePicker;
};
