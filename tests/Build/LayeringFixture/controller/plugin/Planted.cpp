#include "ui/MainWindow/MainWindow.h"
