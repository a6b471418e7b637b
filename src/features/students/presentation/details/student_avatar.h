#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QNetworkAccessManager;

// A student's round portrait on blue: the photo when the student has one, else the first letter
// of the name in white ("?" for an empty name).
class StudentAvatar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentAvatar)
public:
    StudentAvatar(
        const QString &name, const std::optional<QString> &imageUrl, int radius, QWidget *parent = nullptr);

    // The letter drawn, empty while a photo is shown or expected.
    const QString &initial() const { return m_initial; }
    bool showsPhoto() const { return m_hasPhotoAddress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fetch(const QString &address);

    QString m_initial;
    bool m_hasPhotoAddress = false;
    QImage m_photo;
    int m_radius;
    QNetworkAccessManager *m_network = nullptr;
};
