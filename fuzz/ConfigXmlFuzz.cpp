// Feeds arbitrary "Config.xml" and "Setup.xml" files to the configuration
// file reader and walks every element and attribute it gives.
#include "OrkaGUIToolkit/Core/GenericDS.h"

#include <QString>

#include "InputFile.h"

using OrkaGUIToolkit::CGenericDS;

namespace {

void Walk(const CGenericDS& ds, CGenericDS::Node node, int depth)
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGenericDS ds;
    if (ds.LoadXML(QString::fromStdString(fuzz::WriteInputFile("configfuzz.xml", data, size))))
        Walk(ds, ds.GetRoot(), 0);
    return 0;
}
