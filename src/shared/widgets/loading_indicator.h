#pragma once

#include <QWidget>

class CircularSpinner;

// A blue spinner centred in whatever space it is given, shown while a screen loads.
class LoadingIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingIndicator)
public:
    explicit LoadingIndicator(QWidget *parent = nullptr);

    CircularSpinner *spinner() const { return m_spinner; }

private:
    CircularSpinner *m_spinner;
};
