// placeholder until the module frame lands
namespace qxev {}
