#include "client_terminal.h"
#include "startup.h"
#include "tradeclient.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const qreal scale = prepareApplication();
    // Lives until the process ends; the window stops its thread when it goes.
    auto *client = new TradeClient(nullptr);
    Client_Terminal window(client);
    scaleWidgetFonts(&window, scale);
    window.showMaximized();
    return app.exec();
}
