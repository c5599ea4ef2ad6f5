// Widgets may: its folder is left out of the rule.
#include <QTreeView>
