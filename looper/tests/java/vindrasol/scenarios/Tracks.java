package vindrasol.scenarios;

/** The thirty track names and the path transport text. */
final class Tracks
{
    static final String[] NAMES = {
        "una", "deuxa", "troisa", "quatrea", "cinqa", "sixa", "septa", "huita", "neufa", "dixa",
        "unb", "deuxb", "troisb", "quatreb", "cinqb", "sixb", "septb", "huitb", "neufb", "dixb",
        "unc", "deuxc", "troisc", "quatrec", "cinqc", "sixc", "septc", "huitc", "neufc", "dixc"};

    private Tracks() {}

    /** Each byte of the path as two characters, its low four bits first. */
    static String encode(String path)
    {
        StringBuilder text = new StringBuilder();
        for (byte b : path.getBytes(java.nio.charset.StandardCharsets.UTF_8))
        {
            text.append((char) (0x40 | (b & 0x0F)));
            text.append((char) (0x40 | ((b >> 4) & 0x0F)));
        }
        return text.toString();
    }
}
