#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/providers/billing_config.h"
#include "features/settings/presentation/course_price_form.h"
#include "shared/models/pricing_models.h"

class AppButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// What the price dialog opens with.
struct CoursePriceDialogSetup
{
    // None: a new price.
    std::optional<CoursePrice> editing;
    // A new price's subject.
    std::optional<QString> subject;
    QStringList subjectNames;
    QStringList gradeNames;
    // None when the screen has not loaded one: every field is shown and none is required.
    std::optional<BillingConfig> billing;
};

// Adds or edits the price of a subject for one grade (or for all of them). The fields follow the
// centre's billing type; a summary shows the session and month amounts. The dialog checks what is
// typed and asks its owner to save or to run the impact analysis; it stays open until the owner
// closes it, so a failed save leaves the entries in place. Refusals appear in the owner's window.
class CoursePriceDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoursePriceDialog)
public:
    CoursePriceDialog(CoursePriceDialogSetup setup, QWidget *owner);

    // While saving, "حفظ" shows a progress circle and takes no clicks.
    void setSaving(bool saving);
    bool isSaving() const { return m_saving; }

signals:
    void saveRequested(const CoursePriceValues &values);
    void impactRequested(const PriceImpactQuestion &question);

private:
    CoursePriceDraft draft() const;
    void onSaveClicked();
    void onImpactClicked();
    void refreshSummary();
    void refuse(const QString &message);

    std::optional<CoursePrice> m_editing;
    bool m_monthlyBilling;
    bool m_perSessionBilling;
    bool m_saving = false;
    QWidget *m_owner;
    QComboBox *m_subject;
    QComboBox *m_grade;
    QLineEdit *m_sessionPrice;
    QLineEdit *m_monthlyPrice;
    QLineEdit *m_sessionsPerMonth;
    QLabel *m_summarySession;
    QLabel *m_summaryMonth;
    AppButton *m_save;
};
