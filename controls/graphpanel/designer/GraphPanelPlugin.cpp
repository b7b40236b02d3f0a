#include "GraphPanelPlugin.h"

#include "Graphpanel.h"

#include <QIcon>

GraphPanelPlugin::GraphPanelPlugin(QObject* parent) : QObject(parent) {}

QString GraphPanelPlugin::name() const {
    return QStringLiteral("GraphPanel");
}
QString GraphPanelPlugin::group() const {
    return QStringLiteral("Custom");
}
QString GraphPanelPlugin::toolTip() const {
    return QStringLiteral("x/y, polar, duct and coverage plots with mouse zoom");
}
QString GraphPanelPlugin::whatsThis() const {
    return QStringLiteral("A plotting panel with up to ten series, automatic axes and ticks, "
                          "polar, duct strip and coverage pictures, and mouse zoom.");
}
QString GraphPanelPlugin::includeFile() const {
    return QStringLiteral("Graphpanel.h");
}
QIcon GraphPanelPlugin::icon() const {
    return QIcon();
}
bool GraphPanelPlugin::isContainer() const {
    return false;
}
QWidget* GraphPanelPlugin::createWidget(QWidget* parent) {
    return new GraphPanel(parent);
}
bool GraphPanelPlugin::isInitialized() const {
    return initialized_;
}
void GraphPanelPlugin::initialize(QDesignerFormEditorInterface* /*core*/) {
    initialized_ = true;
}

QString GraphPanelPlugin::domXml() const {
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"GraphPanel\" name=\"graphPanel\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>200</width><height>200</height></rect>\n"
                          "  </property>\n"
                          " </widget>\n"
                          "</ui>\n");
}
