#include "Graphpanel.h"

GraphPanel::GraphPanel(QWidget* parent) : QWidget(parent) {}
