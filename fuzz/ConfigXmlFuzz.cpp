// Feeds arbitrary "Config.xml" and "Setup.xml" files to the configuration
// file reader and walks every element and attribute it gives.
#include "OrkaGUIToolkit/Core/GenericDS.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <unistd.h>

using OrkaGUIToolkit::CGenericDS;

namespace {

QString g_file;

void Walk(const CGenericDS &ds, CGenericDS::Node node, int depth)
{
    if (!node || depth > 64)
        return;
    ds.GetName(node);
    ds.GetAttribute(node, QStringLiteral("ID"));
    const int count = ds.GetChildCount(node);
    for (int i = 0; i < count; ++i)
        Walk(ds, ds.GetChild(node, i), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_file = QStringLiteral("/tmp/orka-configfuzz-%1.xml").arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile out(g_file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    out.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    out.close();
    CGenericDS ds;
    if (ds.LoadXML(g_file))
        Walk(ds, ds.GetRoot(), 0);
    return 0;
}
