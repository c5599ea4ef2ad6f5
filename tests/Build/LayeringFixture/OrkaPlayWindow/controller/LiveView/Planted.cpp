// Its own "controller" folder is not the controller layer.
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "ui/MainWindow/MainWindow.h"
