#include <QIcon>
