/*
 * Loads and serves the client parameters. LoadClientParams reads the "clients" node's settings,
 * then has the table read each "client" element into a record through the name-to-member arrays.
 * The table is a function-local static. The settings are a file-scope global that
 * GetClientSettings returns by reference, so holders of that reference see the values of each
 * later load.
 */
#include "game/world/ClientParams.h"

#include "game/world/ParamTable.h"

namespace {

ParamTable<ClientParams>& Table() {
    static ParamTable<ClientParams> table("ERROR: Undefined client skin name: ");
    return table;
}

ClientSettings gSettings;

// Each entry ties an attribute name to the record member it fills; the Read functions take these
// arrays.
constexpr ParamFloat<ClientParams> kFloats[] = {
    {L"idle_restart_time_min", &ClientParams::idle_restart_time_min},
    {L"idle_restart_time_max", &ClientParams::idle_restart_time_max},
    {L"client_patience_speed", &ClientParams::client_patience_speed},
    {L"client_decision_timeout", &ClientParams::client_decision_timeout},
    {L"client_eating_time", &ClientParams::client_eating_time},
    {L"client_scandal_level", &ClientParams::client_scandal_level},
    {L"client_scandal_timeout", &ClientParams::client_scandal_timeout},
    {L"client_bonus_timeout", &ClientParams::client_bonus_timeout},
    {L"client_bonus_time_effect", &ClientParams::client_bonus_time_effect},
};

constexpr ParamInt<ClientParams> kInts[] = {
    {L"idle_stop_frame", &ClientParams::idle_stop_frame},
    {L"client_money01_g", &ClientParams::client_money01_g},
    {L"client_money01_y", &ClientParams::client_money01_y},
    {L"client_money01_r", &ClientParams::client_money01_r},
    {L"client_losses_money", &ClientParams::client_losses_money},
};

constexpr ParamFloat<ClientSettings> kSettings[] = {
    {L"patience_g_level", &ClientSettings::patience_g_level},
    {L"patience_y_level", &ClientSettings::patience_y_level},
    {L"patience_r_level", &ClientSettings::patience_r_level},
    {L"patience_critical", &ClientSettings::patience_critical},
    {L"scandal_effect", &ClientSettings::scandal_effect},
    {L"client_reminder_timeout", &ClientSettings::client_reminder_timeout},
    {L"client_alpha_blend_time", &ClientSettings::client_alpha_blend_time},
    {L"client_scandal_bubble_present", &ClientSettings::client_scandal_bubble_present},
};

}  // namespace

void LoadClientParams(XmlNode gameSection) {
    XmlNode clients = XmlSelectNode(gameSection, "clients");
    // The settings are reset before reading, so an attribute missing from this load reads as 0,
    // not as the value of the previous load.
    gSettings = ClientSettings();
    ReadParamFloats(clients, gSettings, kSettings);
    Table().Load(clients, "client", [](XmlNode node, ClientParams& record) {
        ReadParamFloats(node, record, kFloats);
        ReadParamInts(node, record, kInts);
        // The clamp runs after the ints are read, so a negative attribute is stored as 0.
        record.client_losses_money = ClampLossesMoney(record.client_losses_money);
    });
}

ClientParams* FindClientParams(const std::string& skin) {
    ClientParams* record = Table().Find(skin);
    if (record == nullptr) {
        Table().LogMissing(skin);
    }
    return record;
}

// Unlike FindClientParams, this never returns null, so KCClient::LookUpParams can take the address
// directly.
const ClientParams& ClientParamsOrZero(const std::string& skin) {
    return Table().FindOrZero(skin);
}

void ClearClientParams() {
    Table().Clear();
}

const ClientSettings& GetClientSettings() {
    return gSettings;
}
