// The bundle identifier that the sound lookup of a plug-in module reads.
extern const char* const kPluginBundleIdentifier;
const char* const kPluginBundleIdentifier = "org.vindrasol.test.taal";
