// The bundle identifier the build gives every plug-in module, for the engine tests.
extern const char* const kPluginBundleIdentifier;
const char* const kPluginBundleIdentifier = "org.vindrasol.test.tampura";
