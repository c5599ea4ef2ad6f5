#include <QTreeView>
