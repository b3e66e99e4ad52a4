/*
 * Centres a spinner between two equal stretches and gives the panel an accessible name, as it
 * shows no text of its own.
 */
#include "core/widgets/loading_panel.h"

#include "core/widgets/progress_spinner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

LoadingPanel::LoadingPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new ProgressSpinner(48, this), 0, Qt::AlignHCenter);
    layout->addStretch();
    setAccessibleName(QStringLiteral("Wird geladen"));
}
