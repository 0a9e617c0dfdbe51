// Makes look files for the whole-batch benchmarks, which need settings the command line does
// not reach:
//   look_cli resize W H fit|fill OUT.wmks   the Resize style alone, W x H, letter-boxed or filled
#include "look.h"
#include "style_items.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 || args[1] != QStringLiteral("resize") ||
        (args[4] != QStringLiteral("fit") && args[4] != QStringLiteral("fill"))) {
        std::fprintf(stderr, "usage: look_cli resize W H fit|fill OUT.wmks\n");
        return 2;
    }
    TkxLook look;
    look.BuildDefaultChain();
    for (const auto& item : look.Styles()) {
        if (auto* resize = dynamic_cast<TkxResizeItem*>(item.get())) {
            resize->SetWidth(args[2].toFloat());
            resize->SetHeight(args[3].toFloat());
            resize->SetSmart(args[4] == QStringLiteral("fill"));
            resize->SetActive(true);
        }
    }
    if (const TkxStatus saved = look.Save(args[5]); !saved) {
        std::fprintf(stderr, "%s\n", saved.Reason().toUtf8().constData());
        return 1;
    }
    return 0;
}
