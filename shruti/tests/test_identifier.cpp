// The bundle identifier that the build gives every plug-in module, for this program.
extern const char* const kPluginBundleIdentifier;
const char* const kPluginBundleIdentifier = "org.vindrasol.test.shruti";
