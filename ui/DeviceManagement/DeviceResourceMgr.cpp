/*
 * Shows the device types of the client in a tree and switches further ones on. The model is put
 * together from one sub-model per type: BuildDeviceTypeTree names the codes, Apply adds a
 * sub-model for each, and ModelOfCode makes or fetches it at first need and keeps the pointer. The
 * kept pointers also lead back from an index to its type code. The panel passes selection changes
 * on as an index, whose type the receiver can ask for with GetDeviceType. The dialog works out its
 * boxes from the same plug-in kinds and support state as the tree.
 */
#include "ui/DeviceManagement/DeviceResourceMgr.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/PublicClientController.h"
#include "ui/DeviceManagement/AdvancedSearchWidget.h"
#include "ui/DeviceManagement/ManagerPlugins.h"
#include "ui/DeviceManagement/PanelForm.h"
#include "pictures/Icon.h"
#include "pictures/Tree.h"

using namespace DeviceManagement;

namespace {

QString ModelText(const char* text) { return QCoreApplication::translate("CDeviceResourceModel", text); }

} // namespace

CDeviceResourceModel::CDeviceResourceModel(QObject* parent) : OrkaGUIToolkit::CCombinationModel(parent) { Build(); }

QIcon CDeviceResourceModel::GetDeviceTypeIcon(unsigned int code)
{
    switch (code) {
    case NvrServerType:
        return QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/ServerSave.png"));
    case StreamMediaServerType:
        return QIcon(QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/ServerStreamMedia.png"));
    case AddDeviceTypeRow:
        return QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Add.png"));
    default:
        return QIcon();
    }
}

// Makes a model of one fixed row. Its parent is the combination model, so the pointer that
// ModelOfCode keeps stays valid as long as this object lives. A code other than the two server
// types gets the text of the add row.
QStandardItemModel* CDeviceResourceModel::OwnRowModel(int code)
{
    auto* model = new QStandardItemModel(this);
    QString text;
    if (code == NvrServerType)
        text = ModelText("NVR Servers");
    else if (code == StreamMediaServerType)
        text = ModelText("Stream Media Servers");
    else
        text = ModelText("Add Device Type");
    auto* item = new QStandardItem(GetDeviceTypeIcon(static_cast<unsigned int>(code)), text);
    item->setEditable(false);
    // Role 33 is Qt::UserRole + 1, clear of the roles Qt uses itself.
    item->setData(code, DeviceTypeRole);
    model->insertRow(0, item);
    return model;
}

// Finds the member that belongs to the code and fills it on first demand. Null comes back for an
// unknown code, and also when no plug-in of the kind, no page or no type model is there. In the
// latter cases the member stays null, so the plug-ins are asked again at the next call.
QAbstractItemModel* CDeviceResourceModel::ModelOfCode(int code)
{
    QAbstractItemModel** slot = nullptr;
    // Other also stands for "built here": the codes that leave it unchanged get a row from
    // OwnRowModel and never reach the plug-in search.
    ManagerPluginKind kind = ManagerPluginKind::Other;
    switch (code) {
    case EncodeDeviceType:
        slot = &m_pEncodeDeviceModel;
        kind = ManagerPluginKind::Encode;
        break;
    case DecodeDeviceType:
        slot = &m_pDecodeDeviceModel;
        kind = ManagerPluginKind::Decode;
        break;
    case CascadingServerType:
        slot = &m_pCascadingServerModel;
        kind = ManagerPluginKind::Cascading;
        break;
    case NvrServerType:
        slot = &m_pNVRServerModel;
        break;
    case StreamMediaServerType:
        slot = &m_pStreamMediaServerModel;
        break;
    case AddDeviceTypeRow:
        slot = &m_pAddDeviceTypeModel;
        break;
    default:
        return nullptr;
    }
    if (*slot != nullptr)
        return *slot;
    if (kind == ManagerPluginKind::Other) {
        *slot = OwnRowModel(code);
        return *slot;
    }
    std::vector<IClientManagerPluginAPI*> plugins;
    GetManagerPlugins(plugins);
    for (IClientManagerPluginAPI* plugin : plugins) {
        if (KindOf(plugin) != kind)
            continue;
        // A plug-in of the right kind without a page leaves the member null and still ends the
        // search.
        IManagerResourcePage* page = plugin->GetResourcePage();
        *slot = page != nullptr ? static_cast<QAbstractItemModel*>(page->GetTypeModel()) : nullptr;
        // The first plug-in of the kind has the block.
        break;
    }
    return *slot;
}

// Brings the shown blocks in line with the tree state by adding what is new. The add row is taken
// out first and put back after the blocks, so it is always the last one added. With the encode
// block shown and a state that names encode and NVR, encode is skipped, NVR is added and the add
// row follows it.
void CDeviceResourceModel::Apply(const DeviceTypeTree& tree)
{
    if (m_pAddDeviceTypeModel != nullptr)
        RemoveModel(m_pAddDeviceTypeModel);
    // Taken after the removal, so the add row does not count as shown. The list keeps a block from
    // being added a second time when Build runs again.
    const QList<QAbstractItemModel*> shown = GetAllModels();
    for (int code : tree.blocks) {
        QAbstractItemModel* model = ModelOfCode(code);
        if (model != nullptr && !shown.contains(model))
            AddModel(model);
    }
    if (tree.addRow)
        AddModel(ModelOfCode(AddDeviceTypeRow));
    // The state is kept because the next Build or SetAddDeviceTypeVisible starts from it.
    m_tree = tree;
}

void CDeviceResourceModel::Build()
{
    Apply(BuildDeviceTypeTree(m_tree, ManagerPluginKinds(), CurrentDeviceTypeSupport()));
}

void CDeviceResourceModel::SetAddDeviceTypeVisible(bool show)
{
    // The namespace has to be written out: inside this class the bare name finds the member
    // function, which hides the free function that computes the state.
    Apply(DeviceManagement::SetAddDeviceTypeVisible(m_tree, show, ManagerPluginKinds(), CurrentDeviceTypeSupport()));
}

// Tells the block by comparing source-model pointers instead of reading DeviceTypeRole, so it does
// not depend on the plug-ins' models carrying that role. The add row is not among the comparisons
// and gives NoDeviceType.
int CDeviceResourceModel::GetDeviceType(const QModelIndex& index) const
{
    const QAbstractItemModel* source = GetSourceModel(index);
    // This test has to stand before the comparisons. Blocks that were never fetched have null
    // members, so a null source would match the first of them and pass for an encoding device.
    if (source == nullptr)
        return NoDeviceType;
    if (source == m_pEncodeDeviceModel)
        return EncodeDeviceType;
    if (source == m_pDecodeDeviceModel)
        return DecodeDeviceType;
    if (source == m_pCascadingServerModel)
        return CascadingServerType;
    if (source == m_pNVRServerModel)
        return NvrServerType;
    if (source == m_pStreamMediaServerModel)
        return StreamMediaServerType;
    return NoDeviceType;
}

CDeviceResourceMgr::CDeviceResourceMgr(QWidget* parent) : QFrame(parent)
{
    QGridLayout* grid = BuildPanelForm(this, "CDeviceResourceMgr", QSize(306, 696), QMargins(11, 5, 11, 11));
    QWidget* widget = grid->parentWidget();
    auto* title = new QLabel(widget);
    title->setObjectName(QStringLiteral("label_2"));
    title->setFixedHeight(27);
    title->setIndent(5);
    title->setText(QCoreApplication::translate("CDeviceResourceMgr", "Organization"));
    grid->addWidget(title, 0, 0);
    m_pDeviceTreeView = new OrkaGUIToolkit::CTreeView(widget);
    m_pDeviceTreeView->setObjectName(QStringLiteral("m_pDeviceTreeView"));
    m_pDeviceTreeView->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(m_pDeviceTreeView, 1, 0);
    m_pLableInfo = new QLabel(widget);
    m_pLableInfo->setObjectName(QStringLiteral("m_pLableInfo"));
    m_pLableInfo->setFixedHeight(60);
    m_pLableInfo->setWordWrap(true);
    m_pLableInfo->setIndent(5);
    grid->addWidget(m_pLableInfo, 2, 0);

    m_pDeviceTreeView->header()->hide();
    m_pModel = new CDeviceResourceModel(this);
    m_pDeviceTreeView->setModel(m_pModel);
    // setModel gives the view a new selection model, so the connection can only be made after it.
    connect(m_pDeviceTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDeviceResourceMgr::OnSlotSelectionChanged);
    // Whatever signal this raises goes out before an owner can connect to the panel. For its first
    // page an owner has to read the current index itself or select again.
    SelectFirstItem();
    m_pDeviceTreeView->expandAll();
}

int CDeviceResourceMgr::GetDeviceType(const QModelIndex& index) const { return m_pModel->GetDeviceType(index); }

void CDeviceResourceMgr::SetAddDeviceTypeVisible(bool show) { m_pModel->SetAddDeviceTypeVisible(show); }

void CDeviceResourceMgr::SetHelpText(const QString& text) { m_pLableInfo->setText(text); }

QString CDeviceResourceMgr::GetHelpText() const { return m_pLableInfo->text(); }

void CDeviceResourceMgr::Refresh()
{
    m_pModel->Build();
    // Qt's tree view starts new branches collapsed, so blocks that Build has just added are opened
    // here. Branches the user had closed open again too.
    m_pDeviceTreeView->expandAll();
}

void CDeviceResourceMgr::SelectFirstItem() { m_pDeviceTreeView->setCurrentIndex(m_pModel->index(0, 0)); }

void CDeviceResourceMgr::OnSlotSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // The signal carries the address of this local, so receivers need a direct connection and must
    // copy the index to keep it; a queued slot would read it after it is gone.
    const QModelIndex current = m_pDeviceTreeView->currentIndex();
    emit SignalShowDeviceFram(&current);
}

namespace {

QString DialogText(const char* text) { return QCoreApplication::translate("CAddDeviceTypeDlg", text); }

OrkaGUIToolkit::CCheckBox* Box(const char* name, const char* text, QWidget* parent)
{
    auto* box = new OrkaGUIToolkit::CCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedHeight(25);
    box->setText(DialogText(text));
    return box;
}

QLabel* InstructionLine(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setFixedHeight(30);
    return label;
}

} // namespace

CAddDeviceTypeDlg::CAddDeviceTypeDlg(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, true, true, true, false, true)
{
    GetCloseBtn()->show();
    QWidget* form = GetSetUpUiWidget();
    form->setObjectName(QStringLiteral("CAddDeviceTypeDlg"));
    form->setWindowTitle(QStringLiteral("CAddDeviceTypeDlg"));
    form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    form->setMinimumSize(557, 220);

    auto* prompt = new QLabel(DialogText("Select device type for the client:"), form);
    prompt->setObjectName(QStringLiteral("m_pLabel"));
    prompt->setGeometry(9, 9, 551, 40);
    auto* typeLabel = new QLabel(DialogText("Device type:"), form);
    typeLabel->setObjectName(QStringLiteral("label_2"));
    typeLabel->setGeometry(9, 55, 150, 30);
    typeLabel->setMinimumWidth(150);

    auto* boxes = new QFrame(form);
    boxes->setObjectName(QStringLiteral("frameee"));
    boxes->setGeometry(39, 91, 441, 100);
    boxes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    boxes->setMaximumHeight(131);
    auto* columns = new QHBoxLayout(boxes);
    columns->setObjectName(QStringLiteral("horizontalLayout"));
    columns->setSpacing(6);
    columns->setContentsMargins(0, 0, 0, 9);
    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_3"));
    left->setSpacing(6);
    OrkaGUIToolkit::CCheckBox* encoder = Box("checkBox", "Encoder device", boxes);
    // Shown for information only: encoding devices are always on, so the box is checked, locked
    // and not kept in a member, and OnAddDevice does not read it.
    encoder->setChecked(true);
    encoder->setEnabled(false);
    m_pCheckBoxStorage = Box("m_pCheckBoxStorage", "Storage server", boxes);
    m_pCheckBoxSMS = Box("m_pCheckBoxSMS", "Stream media server", boxes);
    left->addWidget(encoder);
    left->addWidget(m_pCheckBoxStorage);
    left->addWidget(m_pCheckBoxSMS);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    right->setSpacing(6);
    m_pCheckBoxDecoder = Box("m_pCheckBoxDecoder", "Decoder device", boxes);
    m_pCheckBoxCs = Box("m_pCheckBoxCs", "CascadingServer", boxes);
    right->addWidget(m_pCheckBoxDecoder);
    right->addWidget(m_pCheckBoxCs);
    right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    columns->addLayout(left);
    columns->addLayout(right);

    m_pToggle = new Orka6300::CAdvancedSearchWidget(form);
    m_pToggle->setObjectName(QStringLiteral("widget"));
    m_pToggle->setGeometry(9, 197, 541, 21);

    m_pInstructions = new QFrame(form);
    m_pInstructions->setObjectName(QStringLiteral("frame"));
    // The frame starts at 220, just below the toggle, which ends at 197 + 21 = 218, and reaches
    // down to 402. This is why OnShowHideBtnClicked makes the dialog 180 higher, from 320 to 500,
    // when it shows the frame.
    m_pInstructions->setGeometry(39, 220, 511, 182);
    auto* lines = new QVBoxLayout(m_pInstructions);
    lines->setObjectName(QStringLiteral("verticalLayout"));
    lines->setSpacing(6);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(InstructionLine(
        "label_4",
        DialogText("Encoding device can be added: DVR/DVS/NVR/IPC/IPD/Orka-6300 TOLVA/Orka-6300 encoding server"),
        m_pInstructions));
    m_pLabelDecoder = InstructionLine(
        "label_5", DialogText("Decoding device can be added: Decoder/Orka-6300 decoding server"), m_pInstructions);
    lines->addWidget(m_pLabelDecoder);
    m_pLabelCascading = InstructionLine(
        "label_7", DialogText("Cascade can be added: ") + DialogText("Orka-6300 cascading server"), m_pInstructions);
    lines->addWidget(m_pLabelCascading);
    lines->addWidget(InstructionLine("label_6", DialogText("Storage device can be added: CVR/Orka-6300 storage server"),
                                     m_pInstructions));
    lines->addWidget(InstructionLine(
        "label_8",
        DialogText(
            "Stream media server:Transmitting real-time audio and video streaming to reduce device network load"),
        m_pInstructions));
    lines->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // OnAddDevice decides when to accept, so that a refused category can leave the dialog open.
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAddDeviceTypeDlg::OnAddDevice);
    connect(m_pToggle, &Orka6300::CAdvancedSearchWidget::SignalClicked, this, &CAddDeviceTypeDlg::OnShowHideBtnClicked);

    const AddDeviceTypeBoxes state = InitialAddDeviceTypeBoxes(ManagerPluginKinds(), CurrentDeviceTypeSupport());
    // Ties each box to its state and to the instruction line that is shown or hidden with it.
    // Storage and stream media have no such line here, so their instructions stay listed whatever
    // their state.
    const struct
    {
        OrkaGUIToolkit::CCheckBox* box;
        QLabel* line;
        const DeviceTypeBox& state;
    } rows[] = {{m_pCheckBoxDecoder, m_pLabelDecoder, state.decoder},
                {m_pCheckBoxCs, m_pLabelCascading, state.cascading},
                {m_pCheckBoxStorage, nullptr, state.storage},
                {m_pCheckBoxSMS, nullptr, state.streamMedia}};
    for (const auto& row : rows) {
        row.box->setVisible(row.state.visible);
        if (row.line != nullptr)
            row.line->setVisible(row.state.visible);
        row.box->setChecked(row.state.checked);
        row.box->setEnabled(row.state.enabled);
    }

    // The start has to match the toggle, whose button begins unchecked and shows the expand
    // picture.
    m_pInstructions->hide();
    resize(570, 320);
    SetTitle(tr("Add Device Type"));
}

void CAddDeviceTypeDlg::OnAddDevice()
{
    AddDeviceTypeBoxes boxes;
    const struct
    {
        OrkaGUIToolkit::CCheckBox* box;
        DeviceTypeBox& state;
    } rows[] = {{m_pCheckBoxDecoder, boxes.decoder},
                {m_pCheckBoxCs, boxes.cascading},
                {m_pCheckBoxStorage, boxes.storage},
                {m_pCheckBoxSMS, boxes.streamMedia}};
    for (const auto& row : rows) {
        // isHidden() tells whether the box itself was hidden. isVisible() would also be false for
        // a box whose dialog is not on screen, and CategoriesToEnable would then get a wrong
        // state.
        row.state.visible = !row.box->isHidden();
        row.state.enabled = row.box->isEnabled();
        row.state.checked = row.box->isChecked();
    }
    // The categories are enabled one after the other and nothing is taken back here, so those
    // enabled before a refusal stay on while the dialog waits.
    if (CPublicClientController* controller = CPublicClientController::Instance()) {
        // A refusal was told; the dialog stays for another try.
        for (int category : CategoriesToEnable(boxes))
            if (!controller->SetEnableDeviceMgr(category, true))
                return;
    }
    accept();
}

void CAddDeviceTypeDlg::OnShowHideBtnClicked(bool)
{
    // The state is read from the frame and not from the signal's argument. isVisibleTo(this)
    // answers for the frame within the dialog, so it holds even while the dialog itself is not
    // shown.
    if (m_pInstructions->isVisibleTo(this)) {
        m_pInstructions->hide();
        ShowNormal(this, QSize(570, 320));
    } else {
        m_pInstructions->show();
        ShowNormal(this, QSize(570, 500));
    }
}
