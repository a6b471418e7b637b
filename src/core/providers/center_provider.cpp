#include "core/providers/center_provider.h"

#include "core/supabase/auth_types.h"

const QString CenterProvider::leastRole = QStringLiteral("center_staff");
const QString CenterProvider::offlineCenterName = QStringLiteral("المعلم (وضع الأوفلاين)");

CenterProvider::CenterProvider(QObject *parent) : ChangeNotifier(parent) {}

CenterProvider::~CenterProvider() = default;

QString CenterProvider::centerName() const { return QStringLiteral("المعلم"); }
QString CenterProvider::centerEmail() const { return {}; }
QString CenterProvider::centerPhone() const { return {}; }
QString CenterProvider::centerAddress() const { return {}; }
QString CenterProvider::licenseNumber() const { return {}; }
QString CenterProvider::freezeReason() const { return {}; }
QString CenterProvider::rejectionReason() const { return {}; }
QString CenterProvider::approvalStatus() const { return QStringLiteral("approved"); }
QString CenterProvider::centerType() const { return QStringLiteral("independent_teacher"); }
bool CenterProvider::isIndependentTeacher() const { return true; }
bool CenterProvider::isManager() const { return false; }
bool CenterProvider::hasCenter() const { return m_centerId && !m_centerId->isEmpty(); }
int CenterProvider::studentCount() const { return 0; }
int CenterProvider::teacherCount() const { return 0; }
int CenterProvider::courseCount() const { return 0; }
int CenterProvider::groupCount() const { return 0; }
bool CenterProvider::primaryStageEnabled() const { return true; }
bool CenterProvider::prepStageEnabled() const { return true; }
bool CenterProvider::secondaryStageEnabled() const { return true; }
QStringList CenterProvider::availableGrades() const { return {}; }

QCoro::Task<> CenterProvider::initialize() { co_return; }
QCoro::Task<> CenterProvider::finishFromLocalCache(QString) { co_return; }
QCoro::Task<> CenterProvider::loadCenterData() { co_return; }
QCoro::Task<> CenterProvider::refresh() { co_return; }
QCoro::Task<> CenterProvider::reinitialize() { co_return; }
void CenterProvider::clear() {}
void CenterProvider::setFrozen(bool) {}
QCoro::Task<> CenterProvider::loadUnreadNotificationsCount() { co_return; }
void CenterProvider::dispose() {}
QCoro::Task<> CenterProvider::refreshCounts() { co_return; }
QCoro::Task<bool> CenterProvider::updateCenterInfo(QString, QString, QString, QString, QString) { co_return false; }
QCoro::Task<bool> CenterProvider::updateBillingConfig(BillingConfig) { co_return false; }
QCoro::Task<bool> CenterProvider::updateEnabledStages(bool, bool, bool) { co_return false; }
void CenterProvider::updateUnreadCount(int count) { m_unreadNotificationsCount = count; notifyListeners(); }
