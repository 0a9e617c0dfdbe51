<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Batch</name>
    <message>
        <source>Please select destination folder.</source>
        <translation>Bitte wählen Sie einen Zielordner.</translation>
    </message>
    <message>
        <source>Please type prefix or suffix.</source>
        <translation>Bitte geben Sie ein Präfix oder Suffix ein.</translation>
    </message>
    <message>
        <source>Please select output format.</source>
        <translation>Bitte wählen Sie ein Ausgabeformat.</translation>
    </message>
    <message>
        <source>cannot use this name (%1)</source>
        <translation>dieser Name kann nicht verwendet werden (%1)</translation>
    </message>
    <message>
        <source>no free name is left for the output</source>
        <translation>für die Ausgabe ist kein freier Name mehr übrig</translation>
    </message>
    <message>
        <source>cannot create the file</source>
        <translation>die Datei kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>cannot create a temporary file</source>
        <translation>eine temporäre Datei kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>cannot write the file</source>
        <translation>die Datei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>cannot replace the file</source>
        <translation>die Datei kann nicht ersetzt werden</translation>
    </message>
    <message>
        <source>%1 (the picture was written without its metadata)</source>
        <translation>%1 (das Bild wurde ohne seine Metadaten geschrieben)</translation>
    </message>
    <message>
        <source>cannot write metadata</source>
        <translation>Metadaten können nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1 written</source>
        <translation>%1 geschrieben</translation>
    </message>
    <message>
        <source>%1 without metadata</source>
        <translation>%1 ohne Metadaten</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 skipped (already there)</source>
        <translation>%1 übersprungen (bereits vorhanden)</translation>
    </message>
    <message>
        <source>%1 cancelled</source>
        <translation>%1 abgebrochen</translation>
    </message>
    <message>
        <source>cannot create the folder (%1)</source>
        <translation>der Ordner kann nicht erstellt werden (%1)</translation>
    </message>
    <message>
        <source>already there: left as it is</source>
        <translation>bereits vorhanden: unverändert gelassen</translation>
    </message>
    <message>
        <source>is a source picture of this run: never replaced</source>
        <translation>ist ein Quellbild dieses Laufs: wird nie ersetzt</translation>
    </message>
    <message>
        <source>cannot be replaced (%1)</source>
        <translation>kann nicht ersetzt werden (%1)</translation>
    </message>
    <message>
        <source>the render failed</source>
        <translation>das Rendern ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>needs about %1 MB of memory to render, more than the run may take (%2 MB)</source>
        <translation>braucht zum Berechnen etwa %1 MB Arbeitsspeicher, mehr als der Lauf belegen darf (%2 MB)</translation>
    </message>
    <message>
        <source>BMP and GIF hold no colour profile: choose sRGB without an embedded profile, or another format.</source>
        <translation>BMP und GIF enthalten kein Farbprofil: Wählen Sie sRGB ohne eingebettetes Profil oder ein anderes Format.</translation>
    </message>
    <message>
        <source>comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>%1 cannot hold %2; it was left out of the pictures whose sources had it (%3 of %4)</source>
        <translation>%1 kann %2 nicht aufnehmen; es wurde bei den Bildern weggelassen, deren Quellen es enthielten (%3 von %4)</translation>
    </message>
</context>
<context>
    <name>BatchCommand</name>
    <message>
        <source>on</source>
        <comment>switched on</comment>
        <translation>an</translation>
    </message>
    <message>
        <source>off</source>
        <comment>switched off</comment>
        <translation>aus</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 bei %2</translation>
    </message>
    <message>
        <source>radial gradient</source>
        <translation>radialer Verlauf</translation>
    </message>
    <message>
        <source>linear gradient</source>
        <translation>linearer Verlauf</translation>
    </message>
    <message>
        <source>stretched</source>
        <translation>gestreckt</translation>
    </message>
    <message>
        <source>tiled, mirrored</source>
        <translation>gekachelt, gespiegelt</translation>
    </message>
    <message>
        <source>tiled</source>
        <translation>gekachelt</translation>
    </message>
    <message>
        <source>picture %1 x %2, %3</source>
        <translation>Bild %1 x %2, %3</translation>
    </message>
    <message>
        <source>brush &quot;%1&quot;</source>
        <translation>Füllung „%1“</translation>
    </message>
    <message>
        <source>visual</source>
        <translation>visuell</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1 x %2, Auto Fit %3</source>
        <translation>%1 x %2, Automatisch einpassen: %3</translation>
    </message>
    <message>
        <source>fit within %1 x %2</source>
        <translation>einpassen in %1 x %2</translation>
    </message>
    <message>
        <source>cover %1 x %2</source>
        <translation>ausfüllen %1 x %2</translation>
    </message>
    <message>
        <source>width %1</source>
        <translation>Breite %1</translation>
    </message>
    <message>
        <source>height %1</source>
        <translation>Höhe %1</translation>
    </message>
    <message>
        <source>long edge %1</source>
        <translation>lange Kante %1</translation>
    </message>
    <message>
        <source>short edge %1</source>
        <translation>kurze Kante %1</translation>
    </message>
    <message>
        <source>%1, only shrink</source>
        <translation>%1, nur verkleinern</translation>
    </message>
    <message>
        <source>%1, only enlarge</source>
        <translation>%1, nur vergrößern</translation>
    </message>
    <message>
        <source>colour %1</source>
        <translation>Farbe %1</translation>
    </message>
    <message>
        <source>colour %1, mask %2 (index %3)</source>
        <translation>Farbe %1, Maske %2 (Index %3)</translation>
    </message>
    <message>
        <source>outline %1, stroke %2 width %3</source>
        <translation>Umriss %1, Kontur %2 Breite %3</translation>
    </message>
    <message>
        <source>direction %1, size %2</source>
        <translation>Richtung %1, Größe %2</translation>
    </message>
    <message>
        <source>colour %1, direction %2, distance %3, opacity %4, softness %5</source>
        <translation>Farbe %1, Richtung %2, Abstand %3, Deckkraft %4, Weichheit %5</translation>
    </message>
    <message>
        <source>colour %1, opacity %2, softness %3</source>
        <translation>Farbe %1, Deckkraft %2, Weichheit %3</translation>
    </message>
    <message>
        <source>offset %1, opacity %2</source>
        <translation>Versatz %1, Deckkraft %2</translation>
    </message>
    <message>
        <source>top-left</source>
        <comment>position</comment>
        <translation>oben links</translation>
    </message>
    <message>
        <source>top</source>
        <comment>position</comment>
        <translation>oben</translation>
    </message>
    <message>
        <source>top-right</source>
        <comment>position</comment>
        <translation>oben rechts</translation>
    </message>
    <message>
        <source>left</source>
        <comment>position</comment>
        <translation>links</translation>
    </message>
    <message>
        <source>center</source>
        <comment>position</comment>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>right</source>
        <comment>position</comment>
        <translation>rechts</translation>
    </message>
    <message>
        <source>bottom-left</source>
        <comment>position</comment>
        <translation>unten links</translation>
    </message>
    <message>
        <source>bottom</source>
        <comment>position</comment>
        <translation>unten</translation>
    </message>
    <message>
        <source>bottom-right</source>
        <comment>position</comment>
        <translation>unten rechts</translation>
    </message>
    <message>
        <source>anchor %1</source>
        <translation>Ausrichtung %1</translation>
    </message>
    <message>
        <source>at %1, offset %2, %3, angle %4</source>
        <translation>Position %1, Versatz %2, %3, Winkel %4</translation>
    </message>
    <message>
        <source>tiled, spacing %1 x %2</source>
        <translation>gekachelt, Abstand %1 x %2</translation>
    </message>
    <message>
        <source>fitted to the area %1</source>
        <translation>in die Fläche %1 eingepasst</translation>
    </message>
    <message>
        <source>mode %1 (draws nothing)</source>
        <translation>Modus %1 (zeichnet nichts)</translation>
    </message>
    <message>
        <source>%1, opacity %2</source>
        <translation>%1, Deckkraft %2</translation>
    </message>
    <message>
        <source>%1 bold</source>
        <translation>%1 fett</translation>
    </message>
    <message>
        <source>%1 italic</source>
        <translation>%1 kursiv</translation>
    </message>
    <message>
        <source>background %1, margin %2, radius %3</source>
        <translation>Hintergrund %1, Rand %2, Radius %3</translation>
    </message>
    <message>
        <source>no background</source>
        <translation>kein Hintergrund</translation>
    </message>
    <message>
        <source>&quot;%1&quot;, %2, colour %3, %4; %5</source>
        <translation>„%1“, %2, Farbe %3, %4; %5</translation>
    </message>
    <message>
        <source>scale %1</source>
        <translation>Skalierung %1</translation>
    </message>
    <message>
        <source>long side %1</source>
        <translation>lange Seite %1</translation>
    </message>
    <message>
        <source>picture %1 x %2, %3; %4</source>
        <translation>Bild %1 x %2, %3; %4</translation>
    </message>
    <message>
        <source>--%1 takes a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>--%1 erwartet eine ganze Zahl von %2 bis %3, nicht „%4“</translation>
    </message>
    <message>
        <source>--naming takes original, index or date, not &quot;%1&quot;</source>
        <translation>--naming erwartet original, index oder date, nicht „%1“</translation>
    </message>
    <message>
        <source>--%1 takes pixels from %2 to %3 or a percentage of the short edge from %4% to %5%, not &quot;%6&quot;</source>
        <translation>--%1 erwartet Pixel von %2 bis %3 oder einen Prozentsatz der kurzen Kante von %4% bis %5%, nicht „%6“</translation>
    </message>
    <message>
        <source>--anchor takes top-left, top, top-right, left, center, right, bottom-left, bottom or bottom-right, not &quot;%1&quot;</source>
        <translation>--anchor erwartet top-left, top, top-right, left, center, right, bottom-left, bottom oder bottom-right, nicht „%1“</translation>
    </message>
    <message>
        <source>%1: the picture cannot be read</source>
        <translation>%1: Das Bild kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Styles:</source>
        <translation>Stile:</translation>
    </message>
    <message>
        <source>Watermarks:</source>
        <translation>Wasserzeichen:</translation>
    </message>
    <message>
        <source>%1: cannot read the list (%2)</source>
        <translation>%1: Die Liste kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>INPUT</source>
        <translation>EINGABE</translation>
    </message>
    <message>
        <source>INPUT...</source>
        <translation>EINGABE...</translation>
    </message>
    <message>
        <source>Look file to apply (default: all styles off, no watermarks).</source>
        <translation>Anzuwendende Look-Datei (Standard: alle Stile aus, keine Wasserzeichen).</translation>
    </message>
    <message>
        <source>FILE</source>
        <translation>DATEI</translation>
    </message>
    <message>
        <source>Destination folder, created with its parents.</source>
        <translation>Zielordner, wird samt übergeordneten Ordnern angelegt.</translation>
    </message>
    <message>
        <source>DIR</source>
        <translation>ORDNER</translation>
    </message>
    <message>
        <source>Write each output into its own source&apos;s folder.</source>
        <translation>Jede Ausgabe in den Ordner ihrer Quelle schreiben.</translation>
    </message>
    <message>
        <source>Text put before each output name.</source>
        <translation>Text vor jedem Ausgabenamen.</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>TEXT</translation>
    </message>
    <message>
        <source>Text put after each output name.</source>
        <translation>Text nach jedem Ausgabenamen.</translation>
    </message>
    <message>
        <source>original (the source&apos;s name), index (the position in the list, from 0) or date (the file&apos;s modification time). Default: original.</source>
        <translation>original (der Name der Quelle), index (die Position in der Liste, ab 0) oder date (die Änderungszeit der Datei). Standard: original.</translation>
    </message>
    <message>
        <source>NAMING</source>
        <translation>BENENNUNG</translation>
    </message>
    <message>
        <source>Qt date-time pattern for date names (default: yyyy-MM-dd hh-mm-ss).</source>
        <translation>Qt-Datums-/Zeitmuster für Datumsnamen (Standard: yyyy-MM-dd hh-mm-ss).</translation>
    </message>
    <message>
        <source>PATTERN</source>
        <translation>MUSTER</translation>
    </message>
    <message>
        <source>Name outputs from a template: {name}, {folder}, {n} or {n:3} (position, from 0), {date:PATTERN} (file date), {exif:Tag} or {exif:Tag:PATTERN}, {width}, {height}.</source>
        <translation>Ausgaben nach einer Vorlage benennen: {name}, {folder}, {n} oder {n:3} (Position, ab 0), {date:MUSTER} (Dateidatum), {exif:Tag} oder {exif:Tag:MUSTER}, {width}, {height}.</translation>
    </message>
    <message>
        <source>TEMPLATE</source>
        <translation>VORLAGE</translation>
    </message>
    <message>
        <source>When an output&apos;s name is taken: rename (the next free name, the default), skip, or overwrite (replaced atomically; a source picture never is).</source>
        <translation>Wenn der Name einer Ausgabe schon vergeben ist: rename (umbenennen: der nächste freie Name, der Standard), skip (überspringen) oder overwrite (überschreiben: atomar ersetzt; ein Quellbild nie).</translation>
    </message>
    <message>
        <source>POLICY</source>
        <translation>REGEL</translation>
    </message>
    <message>
        <source>Walk the subfolders of input folders; outputs keep the folder structure under the destination.</source>
        <translation>Auch die Unterordner der Eingabeordner durchsuchen; die Ausgaben behalten die Ordnerstruktur unter dem Ziel bei.</translation>
    </message>
    <message>
        <source>Read input paths from FILE, one per line (&quot;-&quot;: standard input).</source>
        <translation>Eingabepfade aus DATEI lesen, einen pro Zeile („-“: Standardeingabe).</translation>
    </message>
    <message>
        <source>The --files-from list is separated by NUL characters.</source>
        <translation>Die Liste von --files-from ist durch NUL-Zeichen getrennt.</translation>
    </message>
    <message>
        <source>Process only the K-th of N shares of the inputs (1 &lt;= K &lt;= N); index names keep their positions in the whole list.</source>
        <translation>Nur den K-ten von N Teilen der Eingaben verarbeiten (1 &lt;= K &lt;= N); Index-Namen behalten ihre Positionen in der ganzen Liste.</translation>
    </message>
    <message>
        <source>Print each input and the output name it would get; write nothing.</source>
        <translation>Jede Eingabe mit dem Ausgabenamen ausgeben, den sie erhielte; nichts schreiben.</translation>
    </message>
    <message>
        <source>FORMAT</source>
        <translation>FORMAT</translation>
    </message>
    <message>
        <source>Pictures rendered in parallel (default: the number of processors).</source>
        <translation>Parallel berechnete Bilder (Standard: die Anzahl der Prozessoren).</translation>
    </message>
    <message>
        <source>Write the look (as loaded, or the untouched one) to FILE and exit.</source>
        <translation>Den Look (wie geladen oder den unveränderten) in DATEI schreiben und beenden.</translation>
    </message>
    <message>
        <source>Print the look in readable form and exit.</source>
        <translation>Den Look in lesbarer Form ausgeben und beenden.</translation>
    </message>
    <message>
        <source>No progress display.</source>
        <translation>Keine Fortschrittsanzeige.</translation>
    </message>
    <message>
        <source>Refuse pictures larger than N megapixels (default: 1000).</source>
        <translation>Bilder mit mehr als N Megapixeln ablehnen (Standard: 1000).</translation>
    </message>
    <message>
        <source>Switch a style on with its settings (background, resize, mask, shape, bevel, shadow, glow, reflection; repeat or separate by commas).</source>
        <translation>Einen Stil mit seinen Einstellungen einschalten (background, resize, mask, shape, bevel, shadow, glow, reflection; wiederholbar oder durch Kommas getrennt).</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>Add a text watermark (macros such as %filename% or %EXIF_Model% expand per picture; repeatable).</source>
        <translation>Ein Text-Wasserzeichen hinzufügen (Makros wie %filename% oder %EXIF_Model% werden pro Bild ersetzt; wiederholbar).</translation>
    </message>
    <message>
        <source>Switch Resize on, keeping proportions: W or Wx (width), xH (height), WxH (fit within), WxH^ (cover), N% (scale); a final &gt; only shrinks, &lt; only enlarges.</source>
        <translation>„Größe ändern“ einschalten, mit festem Seitenverhältnis: W oder Wx (Breite), xH (Höhe), WxH (einpassen), WxH^ (ausfüllen), N% (skalieren); ein abschließendes &gt; verkleinert nur, &lt; vergrößert nur.</translation>
    </message>
    <message>
        <source>GEOMETRY</source>
        <translation>GEOMETRIE</translation>
    </message>
    <message>
        <source>Size of the added text watermarks: pixels, 6 to 256, or N% of the picture&apos;s short edge, 0.1% to 100%.</source>
        <translation>Größe der hinzugefügten Text-Wasserzeichen: Pixel, 6 bis 256, oder N% der kurzen Bildkante, 0.1% bis 100%.</translation>
    </message>
    <message>
        <source>Add a picture watermark (repeatable).</source>
        <translation>Ein Bild-Wasserzeichen hinzufügen (wiederholbar).</translation>
    </message>
    <message>
        <source>Long side of the added picture watermarks: pixels, 1 to 10000, or N% of the picture&apos;s short edge, 1% to 100% (default: the logo&apos;s own size, scaled).</source>
        <translation>Lange Seite der hinzugefügten Bild-Wasserzeichen: Pixel, 1 bis 10000, oder N% der kurzen Bildkante, 1% bis 100% (Standard: die eigene Größe des Logos, skaliert).</translation>
    </message>
    <message>
        <source>Where the added watermarks go: top-left, top, top-right, left, center, right, bottom-left, bottom or bottom-right.</source>
        <translation>Wohin die hinzugefügten Wasserzeichen kommen: top-left, top, top-right, left, center, right, bottom-left, bottom oder bottom-right.</translation>
    </message>
    <message>
        <source>POSITION</source>
        <translation>POSITION</translation>
    </message>
    <message>
        <source>--style takes background, resize, mask, shape, bevel, shadow, glow or reflection, not &quot;%1&quot;</source>
        <translation>--style erwartet background, resize, mask, shape, bevel, shadow, glow oder reflection, nicht „%1“</translation>
    </message>
    <message>
        <source>--resize takes W, Wx, xH, WxH, WxH^ (sizes 1 to 5000) or N% (1 to 1000), optionally followed by &gt; or &lt;, not &quot;%1&quot;</source>
        <translation>--resize erwartet W, Wx, xH, WxH, WxH^ (Größen 1 bis 5000) oder N% (1 bis 1000), optional gefolgt von &gt; oder &lt;, nicht „%1“</translation>
    </message>
    <message>
        <source>--output and --same-folder exclude each other</source>
        <translation>--output und --same-folder schließen einander aus</translation>
    </message>
    <message>
        <source>--name and --naming exclude each other</source>
        <translation>--name und --naming schließen einander aus</translation>
    </message>
    <message>
        <source>--if-exists takes rename, skip or overwrite, not &quot;%1&quot;</source>
        <translation>--if-exists erwartet rename, skip oder overwrite, nicht „%1“</translation>
    </message>
    <message>
        <source>-0 goes with --files-from</source>
        <translation>-0 ist nur zusammen mit --files-from möglich</translation>
    </message>
    <message>
        <source>--shard takes K/N with 1 &lt;= K &lt;= N, not &quot;%1&quot;</source>
        <translation>--shard erwartet K/N mit 1 &lt;= K &lt;= N, nicht „%1“</translation>
    </message>
    <message>
        <source>--chroma takes 420 or 444, not &quot;%1&quot;</source>
        <translation>--chroma erwartet 420 oder 444, nicht „%1“</translation>
    </message>
    <message>
        <source>no input pictures</source>
        <translation>keine Eingabebilder</translation>
    </message>
    <message>
        <source>%1 style on</source>
        <translation>%1 Stil aktiv</translation>
    </message>
    <message>
        <source>%1 styles on</source>
        <translation>%1 Stile aktiv</translation>
    </message>
    <message>
        <source>%1 watermark</source>
        <translation>%1 Wasserzeichen</translation>
    </message>
    <message>
        <source>%1 watermarks</source>
        <translation>%1 Wasserzeichen</translation>
    </message>
    <message>
        <source>wrote the look to %1 (%2, %3)</source>
        <translation>Look in %1 geschrieben (%2, %3)</translation>
    </message>
    <message>
        <source>the input folders hold no pictures</source>
        <translation>die Eingabeordner enthalten keine Bilder</translation>
    </message>
    <message>
        <source>%1: cannot write the report (%2)</source>
        <translation>%1: Der Bericht kann nicht geschrieben werden (%2)</translation>
    </message>
    <message>
        <source>%1 -&gt; %2 (already there: skipped)</source>
        <translation>%1 -&gt; %2 (bereits vorhanden: übersprungen)</translation>
    </message>
    <message>
        <source>%1 -&gt; %2 (replaces the file there)</source>
        <translation>%1 -&gt; %2 (ersetzt die vorhandene Datei)</translation>
    </message>
    <message>
        <source>%1: warning: %2</source>
        <translation>%1: Warnung: %2</translation>
    </message>
    <message>
        <source>%1, %2 not read</source>
        <translation>%1, %2 nicht gelesen</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>„%1 --help“ liefert weitere Informationen.</translation>
    </message>
    <message>
        <source>not enough memory to go on</source>
        <translation>nicht genug Speicher, um fortzufahren</translation>
    </message>
    <message>
        <source>a file of that name is there; it is replaced only with --if-exists overwrite</source>
        <translation>eine Datei dieses Namens ist vorhanden; sie wird nur mit --if-exists overwrite ersetzt</translation>
    </message>
    <message>
        <source>is a file this run reads: never replaced</source>
        <translation>ist eine Datei, die dieser Lauf liest: wird nie ersetzt</translation>
    </message>
    <message>
        <source>%1: another program created a file of that name while the run went on; it is left as it is</source>
        <translation>%1: Ein anderes Programm hat während des Laufs eine Datei dieses Namens angelegt; sie bleibt, wie sie ist</translation>
    </message>
    <message>
        <source>warning: the report was not written: %1</source>
        <translation>Warnung: Der Bericht wurde nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation>Schreiben nicht möglich</translation>
    </message>
    <message>
        <source>warning: %1: cannot write the report (%2); the pictures go on</source>
        <translation>Warnung: %1: Der Bericht kann nicht geschrieben werden (%2); die Bilder werden weiter geschrieben</translation>
    </message>
    <message>
        <source>longer than %1 MB</source>
        <translation>länger als %1 MB</translation>
    </message>
    <message>
        <source>more than %1 names</source>
        <translation>mehr als %1 Namen</translation>
    </message>
    <message>
        <source>Write one JSON object per picture per line to FILE (&quot;-&quot;: standard output), made when the run ends; a file that is there is replaced only with --if-exists overwrite.</source>
        <translation>Ein JSON-Objekt pro Bild und Zeile in DATEI schreiben („-“: Standardausgabe), angelegt am Ende des Laufs; eine vorhandene Datei wird nur mit --if-exists overwrite ersetzt.</translation>
    </message>
    <message>
        <source>would write the look to %1 (%2, %3)</source>
        <translation>würde den Look in %1 schreiben (%2, %3)</translation>
    </message>
    <message>
        <source>the plan could not be written to standard output (%1)</source>
        <translation>der Plan konnte nicht auf die Standardausgabe geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>Memory the pictures being rendered may take together, such as 800M or 4G: a picture that does not fit beside the others waits for them (default: three quarters of the memory available).</source>
        <translation>Arbeitsspeicher, den die gerade berechneten Bilder zusammen belegen dürfen, etwa 800M oder 4G: Ein Bild, das nicht neben die anderen passt, wartet auf sie (Standard: drei Viertel des verfügbaren Speichers).</translation>
    </message>
    <message>
        <source>SIZE</source>
        <translation>GRÖSSE</translation>
    </message>
    <message>
        <source>--memory-limit takes a size such as 512M, 4G or 1.5G (at least 16M), not &quot;%1&quot;</source>
        <translation>--memory-limit erwartet eine Größe wie 512M, 4G oder 1.5G (mindestens 16M), nicht „%1“</translation>
    </message>
    <message>
        <source>The outputs&apos; colours: srgb (the default, for the web), display-p3 (converted into Display P3), or keep (each source&apos;s own space, a CMYK one excepted); the last two embed their profile.</source>
        <translation>Die Farben der Ausgaben: srgb (Voreinstellung, für das Web), display-p3 (in Display P3 umgerechnet) oder keep (der eigene Farbraum jeder Quelle, außer CMYK); die beiden letzten betten ihr Profil ein.</translation>
    </message>
    <message>
        <source>Embed the compact sRGB profile in sRGB outputs too (not in BMP or GIF).</source>
        <translation>Das kompakte sRGB-Profil auch in sRGB-Ausgaben einbetten (nicht in BMP oder GIF).</translation>
    </message>
    <message>
        <source>--colour-profile takes srgb, display-p3 or keep, not &quot;%1&quot;</source>
        <translation>--colour-profile erwartet srgb, display-p3 oder keep, nicht „%1“</translation>
    </message>
    <message>
        <source>%1: note: %2</source>
        <translation>%1: Hinweis: %2</translation>
    </message>
    <message>
        <source>What the outputs keep of their sources&apos; EXIF, IPTC, XMP and comment: all (the default), rights (creator, copyright, credit, source, usage terms and contact; no camera, no place, no comment) or none.</source>
        <translation>Was die Ausgaben von EXIF, IPTC, XMP und Kommentar ihrer Quellen behalten: all (alles, der Standard), rights (Urheber, Copyright, Credit, Quelle, Nutzungsbedingungen und Kontakt; keine Kamera, kein Ort, kein Kommentar) oder none (nichts).</translation>
    </message>
    <message>
        <source>The same as --metadata none.</source>
        <translation>Dasselbe wie --metadata none.</translation>
    </message>
    <message>
        <source>Leave the coordinates out of the metadata copied into the outputs: the EXIF GPS tags, every XMP property that holds GPS coordinates (the IPTC Extension locations&apos; included) and a maker note&apos;s position.</source>
        <translation>Die Koordinaten aus den in die Ausgaben kopierten Metadaten weglassen: die EXIF-GPS-Tags, jede XMP-Eigenschaft mit GPS-Koordinaten (auch die der IPTC-Extension-Orte) und die Position in einer Herstellernotiz.</translation>
    </message>
    <message>
        <source>Leave the coordinates and the place names out of the metadata copied into the outputs: --strip-gps, and the IPTC city, sub-location, province or state and country with their XMP twins and the IPTC Extension locations.</source>
        <translation>Die Koordinaten und die Ortsnamen aus den in die Ausgaben kopierten Metadaten weglassen: --strip-gps sowie IPTC-Stadt, -Ortsteil, -Bundesland oder -Provinz und -Land mit ihren XMP-Gegenstücken und die IPTC-Extension-Orte.</translation>
    </message>
    <message>
        <source>--metadata takes all, rights or none, not &quot;%1&quot;</source>
        <translation>--metadata erwartet all, rights oder none, nicht „%1“</translation>
    </message>
    <message>
        <source>--no-metadata and --metadata %1 exclude each other</source>
        <translation>--no-metadata und --metadata %1 schließen einander aus</translation>
    </message>
    <message>
        <source>Size the bevel, shadow, glow and reflection that are on by the picture&apos;s short edge (bevel 1 %, shadow 1 % away and 2 % soft, glow 2 %, reflection offset 0 %; a look&apos;s own percentages stay), so that one look suits small and large pictures alike.</source>
        <translation>Relief, Schatten, Leuchten und Spiegelung, soweit eingeschaltet, nach der kurzen Kante des Bildes bemessen (Relief 1 %, Schatten 1 % entfernt und 2 % weich, Leuchten 2 %, Versatz der Spiegelung 0 %; eigene Prozentwerte eines Looks bleiben), sodass ein Look zu kleinen und großen Bildern gleichermaßen passt.</translation>
    </message>
    <message>
        <source>Writes a processed copy of every picture: the styles and watermarks of a look file, saved under new names (a taken name is left alone unless --if-exists says otherwise) with the pictures&apos; EXIF, IPTC and XMP metadata.</source>
        <translation>Schreibt von jedem Bild eine bearbeitete Kopie: mit den Stilen und Wasserzeichen einer Look-Datei, unter neuen Namen gespeichert (ein vergebener Name bleibt unberührt, sofern --if-exists nichts anderes sagt) und mit den EXIF-, IPTC- und XMP-Metadaten der Bilder.</translation>
    </message>
    <message>
        <source>Picture files, or folders (their pictures, by name; their subfolders&apos; too with --recursive).</source>
        <translation>Bilddateien oder Ordner (deren Bilder, nach Namen sortiert; mit --recursive auch die ihrer Unterordner).</translation>
    </message>
    <message>
        <source>--format takes %1, not &quot;%2&quot;</source>
        <translation>--format erwartet %1, nicht „%2“</translation>
    </message>
    <message>
        <source>%1 (default: jpeg).</source>
        <translation>%1 (Standard: jpeg).</translation>
    </message>
    <message>
        <source>%1 quality, 0 to 100 (default: 80).</source>
        <translation>Qualität für %1, 0 bis 100 (Standard: 80).</translation>
    </message>
    <message>
        <source>Progressive %1.</source>
        <translation>Progressives %1.</translation>
    </message>
    <message>
        <source>%1 colour resolution: 420 (halved, the default) or 444 (full: graphics, text).</source>
        <translation>%1-Farbauflösung: 420 (halbiert, der Standard) oder 444 (voll: Grafiken, Text).</translation>
    </message>
    <message>
        <source>Lossless %1.</source>
        <translation>Verlustfreies %1.</translation>
    </message>
</context>
<context>
    <name>BatchCommandLine</name>
    <message>
        <source>The command writes every picture straight into the folder: the subfolders the window keeps are not made for pictures given one by one.</source>
        <translation>Der Befehl schreibt jedes Bild direkt in den Ordner: Die Unterordner, die das Fenster beibehält, werden für einzeln angegebene Bilder nicht angelegt.</translation>
    </message>
    <message>
        <source>1 picture is turned, flipped or cropped in the window: the command takes it as its file is.</source>
        <translation>1 Bild ist im Fenster gedreht, gespiegelt oder zugeschnitten: Der Befehl nimmt es so, wie seine Datei ist.</translation>
    </message>
    <message>
        <source>%1 pictures are turned, flipped or cropped in the window: the command takes them as their files are.</source>
        <translation>%1 Bilder sind im Fenster gedreht, gespiegelt oder zugeschnitten: Der Befehl nimmt sie so, wie ihre Dateien sind.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created (%2).</source>
        <translation>Der Ordner %1 kann nicht angelegt werden (%2).</translation>
    </message>
    <message>
        <source>%1: a different file has the name</source>
        <translation>%1: Eine andere Datei hat diesen Namen</translation>
    </message>
</context>
<context>
    <name>Brush</name>
    <message>
        <source>Property %1 does not exist</source>
        <translation>Eigenschaft %1 existiert nicht</translation>
    </message>
    <message>
        <source>Invalid brush bitmap (%1)</source>
        <translation>Ungültiges Bild der Füllung (%1)</translation>
    </message>
    <message>
        <source>Cannot encode the brush bitmap (%1)</source>
        <translation>Das Bild der Füllung kann nicht kodiert werden (%1)</translation>
    </message>
    <message>
        <source>Class %1 is not a brush object</source>
        <translation>Klasse %1 ist kein Füllungsobjekt</translation>
    </message>
</context>
<context>
    <name>Codec</name>
    <message>
        <source>GIF encoding failed (%1)</source>
        <translation>GIF-Kodierung fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>not enough memory to encode the GIF</source>
        <translation>nicht genügend Arbeitsspeicher, um das GIF zu kodieren</translation>
    </message>
    <message>
        <source>GIF cannot hold pictures wider or higher than 65535 pixels</source>
        <translation>GIF kann keine Bilder aufnehmen, die breiter oder höher als 65535 Pixel sind</translation>
    </message>
    <message>
        <source>GIF encoding failed (the output is not open for writing)</source>
        <translation>GIF-Kodierung fehlgeschlagen (die Ausgabe ist nicht zum Schreiben geöffnet)</translation>
    </message>
    <message>
        <source>not a picture, or one that is damaged or of an unknown kind</source>
        <translation>kein Bild, oder ein beschädigtes Bild oder eines unbekannten Typs</translation>
    </message>
    <message>
        <source>not enough memory to read the file</source>
        <translation>nicht genügend Arbeitsspeicher, um die Datei zu lesen</translation>
    </message>
    <message>
        <source>no picture size</source>
        <translation>keine Bildgröße</translation>
    </message>
    <message>
        <source>no picture data</source>
        <translation>keine Bilddaten</translation>
    </message>
    <message>
        <source>not enough memory to encode the picture</source>
        <translation>nicht genügend Arbeitsspeicher, um das Bild zu kodieren</translation>
    </message>
    <message>
        <source>cannot encode AVIF (%1)</source>
        <translation>AVIF kann nicht kodiert werden (%1)</translation>
    </message>
    <message>
        <source>the file holds no picture data (it ends before the picture data)</source>
        <translation>die Datei enthält keine Bilddaten (sie endet vor den Bilddaten)</translation>
    </message>
    <message>
        <source>the file holds no picture data (it ends before the picture begins)</source>
        <translation>die Datei enthält keine Bilddaten (sie endet, bevor das Bild beginnt)</translation>
    </message>
    <message>
        <source>the file holds no picture data</source>
        <translation>die Datei enthält keine Bilddaten</translation>
    </message>
    <message>
        <source>the JPEG decoder could not start</source>
        <translation>der JPEG-Decoder konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>damaged JPEG data (%1)</source>
        <translation>beschädigte JPEG-Daten (%1)</translation>
    </message>
    <message>
        <source>not enough memory for %1 × %2 pixels</source>
        <translation>nicht genügend Arbeitsspeicher für %1 × %2 Pixel</translation>
    </message>
    <message>
        <source>the JPEG encoder could not start</source>
        <translation>der JPEG-Encoder konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>JPEG cannot hold a picture of %1 × %2 pixels</source>
        <translation>JPEG kann kein Bild mit %1 × %2 Pixeln aufnehmen</translation>
    </message>
    <message>
        <source>JPEG encoding failed (%1)</source>
        <translation>JPEG-Kodierung fehlgeschlagen (%1)</translation>
    </message>
    <message>
        <source>cannot write the picture (%1)</source>
        <translation>das Bild kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>All Images (%1)</source>
        <translation>Alle Bilder (%1)</translation>
    </message>
    <message>
        <source>the picture is too large (%1 × %2 pixels; the limit is %3 megapixels)</source>
        <translation>das Bild ist zu groß (%1 × %2 Pixel; die Grenze liegt bei %3 Megapixeln)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid quality (a whole number is needed)</source>
        <translation>„%1“ ist keine gültige Qualität (eine ganze Zahl ist erforderlich)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a chroma subsampling (444 or 420)</source>
        <translation>„%1“ ist keine Farbunterabtastung (444 oder 420)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a valid resolution (such as 300x300 or 118x118cm)</source>
        <translation>„%1“ ist keine gültige Auflösung (etwa 300x300 oder 118x118cm)</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>cannot read the file (%1)</source>
        <translation>die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>the file is cut short, and no part of the picture could be decoded (%1)</source>
        <translation>die Datei ist abgeschnitten, und kein Teil des Bildes konnte dekodiert werden (%1)</translation>
    </message>
    <message>
        <source>the file is cut short, and no part of the picture could be decoded</source>
        <translation>die Datei ist abgeschnitten, und kein Teil des Bildes konnte dekodiert werden</translation>
    </message>
    <message>
        <source>the file is cut short; %1 of %2 rows were decoded</source>
        <translation>die Datei ist abgeschnitten; %1 von %2 Zeilen wurden dekodiert</translation>
    </message>
    <message>
        <source>the file is cut short; the end of the picture is missing</source>
        <translation>die Datei ist abgeschnitten; das Ende des Bildes fehlt</translation>
    </message>
    <message>
        <source>not enough memory to turn the picture</source>
        <translation>nicht genügend Arbeitsspeicher, um das Bild zu drehen</translation>
    </message>
    <message>
        <source>the picture may be damaged (%1)</source>
        <translation>das Bild ist möglicherweise beschädigt (%1)</translation>
    </message>
    <message>
        <source>unknown picture file extension; nothing was written</source>
        <translation>unbekannte Bilddateiendung; es wurde nichts geschrieben</translation>
    </message>
    <message>
        <source>cannot create the file (%1)</source>
        <translation>die Datei kann nicht erstellt werden (%1)</translation>
    </message>
    <message>
        <source>cannot write the file (%1)</source>
        <translation>die Datei kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>not enough memory to read the picture data</source>
        <translation>nicht genügend Arbeitsspeicher, um die Bilddaten zu lesen</translation>
    </message>
    <message>
        <source>cannot open the file (%1)</source>
        <translation>die Datei kann nicht geöffnet werden (%1)</translation>
    </message>
    <message>
        <source>the picture&apos;s frame lies outside the picture, which is left empty</source>
        <translation>der Rahmen des Bildes liegt außerhalb des Bildes, das leer bleibt</translation>
    </message>
    <message>
        <source>the picture&apos;s frame lies partly outside the picture; what lies outside is cut off</source>
        <translation>der Rahmen des Bildes liegt teilweise außerhalb des Bildes; was außerhalb liegt, wird abgeschnitten</translation>
    </message>
    <message>
        <source>damaged BMP header (%1)</source>
        <translation>beschädigter BMP-Kopf (%1)</translation>
    </message>
    <message>
        <source>its size of %1 bytes is that of no BMP header</source>
        <translation>seine Größe von %1 Bytes ist die keines BMP-Kopfes</translation>
    </message>
    <message>
        <source>a width of %1 pixels</source>
        <translation>eine Breite von %1 Pixeln</translation>
    </message>
    <message>
        <source>a height of 0 pixels</source>
        <translation>eine Höhe von 0 Pixeln</translation>
    </message>
    <message>
        <source>%1 bits per pixel, where BMP has 1, 4, 8, 16, 24 or 32</source>
        <translation>%1 Bit pro Pixel, wo BMP 1, 4, 8, 16, 24 oder 32 kennt</translation>
    </message>
    <message>
        <source>compression method %1, which BMP does not have</source>
        <translation>Kompressionsverfahren %1, das BMP nicht kennt</translation>
    </message>
    <message>
        <source>compression method %1 with %2 bits per pixel, which it cannot hold</source>
        <translation>Kompressionsverfahren %1 mit %2 Bit pro Pixel, die es nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>a colour table of %1 colours, where it holds at most 256</source>
        <translation>eine Farbtabelle mit %1 Farben, wo sie höchstens 256 fasst</translation>
    </message>
    <message>
        <source>the WebP file uses a feature that cannot be decoded here</source>
        <translation>die WebP-Datei verwendet eine Funktion, die hier nicht dekodiert werden kann</translation>
    </message>
    <message>
        <source>its header fields do not describe a picture</source>
        <translation>seine Kopffelder beschreiben kein Bild</translation>
    </message>
    <message>
        <source>a RIFF size of %1 bytes</source>
        <translation>eine RIFF-Größe von %1 Bytes</translation>
    </message>
    <message>
        <source>a first chunk &quot;%1&quot;, where a picture chunk belongs</source>
        <translation>ein erster Block „%1“, wo ein Bildblock hingehört</translation>
    </message>
    <message>
        <source>a lossless bitstream without its signature</source>
        <translation>ein verlustfreier Bitstrom ohne seine Signatur</translation>
    </message>
    <message>
        <source>a VP8 frame without its start code</source>
        <translation>ein VP8-Rahmen ohne seinen Startcode</translation>
    </message>
    <message>
        <source>a VP8 frame of %1 × %2 pixels</source>
        <translation>ein VP8-Rahmen von %1 × %2 Pixeln</translation>
    </message>
    <message>
        <source>damaged WebP header (%1)</source>
        <translation>beschädigter WebP-Kopf (%1)</translation>
    </message>
    <message>
        <source>the file is cut short</source>
        <translation>die Datei ist abgeschnitten</translation>
    </message>
    <message>
        <source>damaged PNG data (%1)</source>
        <translation>beschädigte PNG-Daten (%1)</translation>
    </message>
    <message>
        <source>its rows cannot be laid out as pixels</source>
        <translation>seine Zeilen lassen sich nicht als Pixel anordnen</translation>
    </message>
    <message>
        <source>%1; the picture is decoded in part</source>
        <translation>%1; das Bild ist nur teilweise dekodiert</translation>
    </message>
    <message>
        <source>%1; %2 of %3 rows were decoded</source>
        <translation>%1; %2 von %3 Zeilen wurden dekodiert</translation>
    </message>
    <message>
        <source>the colour profile (%1 bytes) does not fit in a JPEG file</source>
        <translation>das Farbprofil (%1 Bytes) passt nicht in eine JPEG-Datei</translation>
    </message>
    <message>
        <source>the encoded data is not a JPEG</source>
        <translation>die kodierten Daten sind kein JPEG</translation>
    </message>
    <message>
        <source>BMP and GIF hold no colour profile</source>
        <translation>BMP und GIF enthalten kein Farbprofil</translation>
    </message>
    <message>
        <source>its own colour space is CMYK, which RGB pixels cannot be in: its colours are written in sRGB</source>
        <translation>sein eigener Farbraum ist CMYK, in dem RGB-Pixel nicht sein können: seine Farben werden in sRGB geschrieben</translation>
    </message>
    <message>
        <source>its own colour profile is a grey one, which RGB pixels cannot carry: its colours are written in sRGB</source>
        <translation>sein eigenes Farbprofil ist ein Graustufenprofil, das RGB-Pixel nicht tragen können: seine Farben werden in sRGB geschrieben</translation>
    </message>
    <message>
        <source>the encoded data is not a PNG</source>
        <translation>die kodierten Daten sind kein PNG</translation>
    </message>
    <message>
        <source>cannot write the colour profile into the TIFF file (%1)</source>
        <translation>das Farbprofil kann nicht in die TIFF-Datei geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>cannot write the colour profile into the WebP file (mux error %1)</source>
        <translation>das Farbprofil kann nicht in die WebP-Datei geschrieben werden (Mux-Fehler %1)</translation>
    </message>
    <message>
        <source>no colour profile to embed</source>
        <translation>kein Farbprofil zum Einbetten</translation>
    </message>
    <message>
        <source>this format holds no colour profile</source>
        <translation>dieses Format enthält kein Farbprofil</translation>
    </message>
    <message>
        <source>damaged JPEG data (more markers before the picture data than any picture has)</source>
        <translation>beschädigte JPEG-Daten (mehr Marker vor den Bilddaten, als ein Bild je hat)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Batch image processor: styles and watermarks for many pictures.</source>
        <translation>Stapelverarbeitung für Bilder: Stile und Wasserzeichen für viele Bilder auf einmal.</translation>
    </message>
    <message>
        <source>pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Pictures or folders to put in the list.</source>
        <translation>Bilder oder Ordner, die in die Bilderliste aufgenommen werden.</translation>
    </message>
    <message>
        <source>[pictures...]</source>
        <translation>[Bilder...]</translation>
    </message>
    <message>
        <source>Start with the look of this file instead of the last session&apos;s.</source>
        <translation>Mit dem Look dieser Datei starten statt mit dem der letzten Sitzung.</translation>
    </message>
    <message>
        <source>file</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Start clean: without the last session&apos;s look and pictures (they are kept until something is changed).</source>
        <translation>Leer starten: ohne Look und Bilder der letzten Sitzung (sie bleiben erhalten, bis etwas geändert wird).</translation>
    </message>
</context>
<context>
    <name>FileSystem</name>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>ein FIFO</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>a special file</source>
        <translation>eine Spezialdatei</translation>
    </message>
    <message>
        <source>not a regular file (%1)</source>
        <translation>keine reguläre Datei (%1)</translation>
    </message>
    <message>
        <source>the file is larger than %1 MB</source>
        <translation>die Datei ist größer als %1 MB</translation>
    </message>
</context>
<context>
    <name>FolderListing</name>
    <message>
        <source>cannot read the folder (%1)</source>
        <translation>der Ordner kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>the folder could not be read to its end (%1)</source>
        <translation>der Ordner konnte nicht bis zum Ende gelesen werden (%1)</translation>
    </message>
    <message>
        <source>a link that points nowhere</source>
        <translation>ein Verweis, der ins Leere zeigt</translation>
    </message>
</context>
<context>
    <name>Formats</name>
    <message>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>BMP</source>
        <translation>BMP</translation>
    </message>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>WebP</source>
        <translation>WebP</translation>
    </message>
    <message>
        <source>TIFF</source>
        <translation>TIFF</translation>
    </message>
    <message>
        <source>AVIF</source>
        <translation>AVIF</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
</context>
<context>
    <name>Macros</name>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Short Date</source>
        <translation>Kurzes Datum</translation>
    </message>
    <message>
        <source>Long Date</source>
        <translation>Langes Datum</translation>
    </message>
    <message>
        <source>Image Size</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>Image Width</source>
        <translation>Bildbreite</translation>
    </message>
    <message>
        <source>Image Height</source>
        <translation>Bildhöhe</translation>
    </message>
    <message>
        <source>EXIF or IPTC Tag</source>
        <translation>EXIF- oder IPTC-Tag</translation>
    </message>
</context>
<context>
    <name>Metadata</name>
    <message>
        <source>unknown metadata library error</source>
        <translation>unbekannter Fehler der Metadaten-Bibliothek</translation>
    </message>
    <message>
        <source>%1: out of memory</source>
        <translation>%1: nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>%1: unknown error</source>
        <translation>%1: unbekannter Fehler</translation>
    </message>
    <message>
        <source>unknown type %1</source>
        <translation>unbekannter Typ %1</translation>
    </message>
    <message>
        <source>no value</source>
        <translation>kein Wert</translation>
    </message>
    <message>
        <source>%1 bytes for %2 values of %3 bytes</source>
        <translation>%1 Bytes für %2 Werte zu je %3 Bytes</translation>
    </message>
    <message>
        <source>the new thumbnail</source>
        <translation>das neue Miniaturbild</translation>
    </message>
    <message>
        <source>cannot read metadata</source>
        <translation>Metadaten können nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot set EXIF tag %1</source>
        <translation>EXIF-Tag %1 kann nicht gesetzt werden</translation>
    </message>
    <message>
        <source>the picture has no such tag</source>
        <translation>das Bild hat kein solches Tag</translation>
    </message>
    <message>
        <source>not a text tag</source>
        <translation>kein Text-Tag</translation>
    </message>
    <message>
        <source>cannot write metadata</source>
        <translation>Metadaten können nicht geschrieben werden</translation>
    </message>
    <message>
        <source>EXIF entries that other programs cannot read were left out: %1</source>
        <translation>EXIF-Einträge, die andere Programme nicht lesen können, wurden weggelassen: %1</translation>
    </message>
    <message>
        <source>the XMP cannot be written and was left out</source>
        <translation>die XMP-Daten können nicht geschrieben werden und wurden weggelassen</translation>
    </message>
    <message>
        <source>the XMP (%1 bytes) does not fit in one JPEG segment (64 KB) and was left out</source>
        <translation>die XMP-Daten (%1 Bytes) passen nicht in ein JPEG-Segment (64 KB) und wurden weggelassen</translation>
    </message>
    <message>
        <source>the XMP of the source cannot be read and was left out</source>
        <translation>die XMP-Daten der Quelle können nicht gelesen werden und wurden weggelassen</translation>
    </message>
    <message>
        <source>the encoded data is not a JPEG</source>
        <translation>die kodierten Daten sind kein JPEG</translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation>%1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>EXIF entries that do not fit in one JPEG segment (64 KB) were left out: %1</source>
        <translation>EXIF-Einträge, die nicht in ein JPEG-Segment (64 KB) passen, wurden weggelassen: %1</translation>
    </message>
    <message>
        <source>the encoded data is neither WebP nor TIFF</source>
        <translation>die kodierten Daten sind weder WebP noch TIFF</translation>
    </message>
    <message>
        <source>not enough memory to read the file</source>
        <translation>nicht genügend Arbeitsspeicher, um die Datei zu lesen</translation>
    </message>
</context>
<context>
    <name>NameTemplate</name>
    <message>
        <source>%1 takes no argument</source>
        <translation>%1 nimmt kein Argument an</translation>
    </message>
    <message>
        <source>%1: the width is a number from 1 to 9</source>
        <translation>%1: die Breite ist eine Zahl von 1 bis 9</translation>
    </message>
    <message>
        <source>%1: the date pattern is empty</source>
        <translation>%1: das Datumsmuster ist leer</translation>
    </message>
    <message>
        <source>%1 names no tag</source>
        <translation>%1 nennt kein Tag</translation>
    </message>
    <message>
        <source>unknown field %1 (known: {name}, {folder}, {n}, {date}, {exif:Tag}, {width}, {height})</source>
        <translation>unbekanntes Feld %1 (bekannt: {name}, {folder}, {n}, {date}, {exif:Tag}, {width}, {height})</translation>
    </message>
    <message>
        <source>the name template is empty</source>
        <translation>die Namensvorlage ist leer</translation>
    </message>
    <message>
        <source>a name template makes a file name: it cannot hold &quot;/&quot;</source>
        <translation>eine Namensvorlage ergibt einen Dateinamen: sie darf kein „/“ enthalten</translation>
    </message>
    <message>
        <source>a &quot;}&quot; without its &quot;{&quot;</source>
        <translation>ein „}“ ohne zugehöriges „{“</translation>
    </message>
    <message>
        <source>a &quot;{&quot; is not closed</source>
        <translation>ein „{“ ist nicht geschlossen</translation>
    </message>
</context>
<context>
    <name>RenderJob</name>
    <message>
        <source>%1: the picture cannot be read</source>
        <translation>%1: das Bild kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1: not enough memory to render the picture</source>
        <translation>%1: nicht genügend Arbeitsspeicher, um das Bild zu rendern</translation>
    </message>
    <message>
        <source>%1: the render failed</source>
        <translation>%1: das Rendern ist fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>SessionFile</name>
    <message>
        <source>not a picture list (%1 at byte %2)</source>
        <translation>keine Bilderliste (%1 bei Byte %2)</translation>
    </message>
    <message>
        <source>not a picture list of this program</source>
        <translation>keine Bilderliste dieses Programms</translation>
    </message>
    <message>
        <source>a picture list of version %1, which this version cannot read</source>
        <translation>eine Bilderliste der Version %1, die diese Programmversion nicht lesen kann</translation>
    </message>
</context>
<context>
    <name>Stream</name>
    <message>
        <source>%1 at byte %2</source>
        <translation>%1 bei Byte %2</translation>
    </message>
    <message>
        <source>Cannot write the stream: %1</source>
        <translation>Der Datenstrom kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Value too long</source>
        <translation>Wert zu lang</translation>
    </message>
    <message>
        <source>Identifier too long</source>
        <translation>Bezeichner zu lang</translation>
    </message>
    <message>
        <source>Short string too long</source>
        <translation>Kurze Zeichenkette zu lang</translation>
    </message>
    <message>
        <source>Invalid stream format</source>
        <translation>Ungültiges Datenstromformat</translation>
    </message>
    <message>
        <source>Invalid value for property</source>
        <translation>Ungültiger Wert für Eigenschaft</translation>
    </message>
    <message>
        <source>Unexpected end of data</source>
        <translation>Unerwartetes Datenende</translation>
    </message>
</context>
<context>
    <name>StyleItem</name>
    <message>
        <source>Resize: the result would be too large (%1 × %2 pixels; the limit is %3 megapixels)</source>
        <translation>Größe ändern: das Ergebnis wäre zu groß (%1 × %2 Pixel; die Grenze liegt bei %3 Megapixeln)</translation>
    </message>
    <message>
        <source>Mask: no mask pictures are installed; nothing was drawn</source>
        <translation>Maske: es sind keine Maskenbilder installiert; es wurde nichts gezeichnet</translation>
    </message>
    <message>
        <source>Mask: the look asks for mask %1, which is not installed; nothing was drawn</source>
        <translation>Maske: der Look verlangt Maske %1, die nicht installiert ist; es wurde nichts gezeichnet</translation>
    </message>
    <message>
        <source>the mask picture cannot be read: %1</source>
        <translation>das Maskenbild kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>Größe ändern</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Maske</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Bevel Effect</source>
        <translation>Relief-Effekt</translation>
    </message>
    <message>
        <source>Shadow Effect</source>
        <translation>Schatteneffekt</translation>
    </message>
    <message>
        <source>Glow Effect</source>
        <translation>Leuchteffekt</translation>
    </message>
    <message>
        <source>Reflection Effect</source>
        <translation>Spiegelungseffekt</translation>
    </message>
</context>
<context>
    <name>StylePanel</name>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Percent:</source>
        <translation>Prozent:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Edge:</source>
        <translation>Kante:</translation>
    </message>
    <message>
        <source>Canvas W × H</source>
        <translation>Leinwand B × H</translation>
    </message>
    <message>
        <source>Fit within W × H</source>
        <translation>Einpassen in B × H</translation>
    </message>
    <message>
        <source>Cover W × H</source>
        <translation>Ausfüllen B × H</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lange Kante</translation>
    </message>
    <message>
        <source>Short edge</source>
        <translation>Kurze Kante</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Prozentual</translation>
    </message>
    <message>
        <source>Auto Fit</source>
        <translation>Automatisch einpassen</translation>
    </message>
    <message>
        <source>Shrink or enlarge</source>
        <translation>Verkleinern oder vergrößern</translation>
    </message>
    <message>
        <source>Only shrink</source>
        <translation>Nur verkleinern</translation>
    </message>
    <message>
        <source>Only enlarge</source>
        <translation>Nur vergrößern</translation>
    </message>
    <message>
        <source>Pictures that would change the other way keep their size</source>
        <translation>Bilder, die sich in die andere Richtung ändern würden, behalten ihre Größe</translation>
    </message>
    <message>
        <source>Stroke Width:</source>
        <translation>Konturbreite:</translation>
    </message>
    <message>
        <source>Stroke Color:</source>
        <translation>Konturfarbe:</translation>
    </message>
    <message>
        <source>Direction:</source>
        <translation>Richtung:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Distance:</source>
        <translation>Abstand:</translation>
    </message>
    <message>
        <source>Opacity:</source>
        <translation>Deckkraft:</translation>
    </message>
    <message>
        <source>Softness:</source>
        <translation>Weichheit:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Versatz:</translation>
    </message>
</context>
<context>
    <name>TkxAboutOverlay</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Batch image processing: styles and watermarks for many pictures at once, their metadata kept.</source>
        <translation>Stapelverarbeitung von Bildern: Stile und Wasserzeichen für viele Bilder auf einmal, ihre Metadaten bleiben erhalten.</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Freie Software unter der GNU General Public License, Version 3 oder später.</translation>
    </message>
    <message>
        <source>Made with %1.</source>
        <extracomment>%1: the libraries and their versions, &quot;Qt 6.4.2, libjpeg-turbo 2.1.5, …&quot;.</extracomment>
        <translation>Erstellt mit %1.</translation>
    </message>
</context>
<context>
    <name>TkxAlignGrid</name>
    <message>
        <source>Top left</source>
        <translation>Oben links</translation>
    </message>
    <message>
        <source>Top centre</source>
        <translation>Oben Mitte</translation>
    </message>
    <message>
        <source>Top right</source>
        <translation>Oben rechts</translation>
    </message>
    <message>
        <source>Middle left</source>
        <translation>Mitte links</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Middle right</source>
        <translation>Mitte rechts</translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation>Unten links</translation>
    </message>
    <message>
        <source>Bottom centre</source>
        <translation>Unten Mitte</translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation>Unten rechts</translation>
    </message>
</context>
<context>
    <name>TkxBrushDesigner</name>
    <message>
        <source>Brush Designer</source>
        <translation>Füllung gestalten</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>Einfarbig</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>The brush as it paints</source>
        <translation>Vorschau der Füllung</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>#AARRGGBB or a colour name</source>
        <translation>#AARRGGBB oder ein Farbname</translation>
    </message>
    <message>
        <source>Click to add a point, drag to move it, drag it away or press Delete to remove it</source>
        <translation>Klicken Sie, um einen Punkt hinzuzufügen; ziehen Sie ihn, um ihn zu verschieben; ziehen Sie ihn weg oder drücken Sie Entf, um ihn zu entfernen</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>Linear</translation>
    </message>
    <message>
        <source>Radial</source>
        <translation>Radial</translation>
    </message>
    <message>
        <source>Select...</source>
        <translation>Auswählen...</translation>
    </message>
    <message>
        <source>TileMode</source>
        <translation>Kachelmodus</translation>
    </message>
    <message>
        <source>there is not enough memory for the picture</source>
        <translation>für das Bild ist nicht genug Speicher vorhanden</translation>
    </message>
    <message>
        <source>the picture cannot be read</source>
        <translation>das Bild kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Select Picture</source>
        <translation>Bild auswählen</translation>
    </message>
    <message>
        <source>The picture could not be opened.

%1</source>
        <translation>Das Bild konnte nicht geöffnet werden.

%1</translation>
    </message>
    <message>
        <source>Texture</source>
        <translation>Textur</translation>
    </message>
    <message>
        <source>Tile</source>
        <extracomment>How a texture fills a shape: the picture repeated.</extracomment>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>The picture repeated, side by side</source>
        <translation>Das Bild wiederholt, Kachel an Kachel</translation>
    </message>
    <message>
        <source>Tile, mirrored</source>
        <extracomment>How a texture fills a shape: repeated, every other copy mirrored left to right.</extracomment>
        <translation>Kacheln, gespiegelt</translation>
    </message>
    <message>
        <source>The picture repeated, every other copy mirrored left to right</source>
        <translation>Das Bild wiederholt, jede zweite Kachel seitenverkehrt</translation>
    </message>
    <message>
        <source>Stretch</source>
        <extracomment>How a texture fills a shape: one copy stretched over it.</extracomment>
        <translation>Strecken</translation>
    </message>
    <message>
        <source>One copy of the picture stretched over the shape</source>
        <translation>Ein einziges Bild, über die ganze Form gestreckt</translation>
    </message>
</context>
<context>
    <name>TkxChainPanel</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Styles</source>
        <translation>Stile</translation>
    </message>
    <message>
        <source>Add Text</source>
        <translation>Text hinzufügen</translation>
    </message>
    <message>
        <source>Add Image</source>
        <translation>Bild hinzufügen</translation>
    </message>
    <message>
        <source>Watermarks</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Switch every style off and remove every watermark</source>
        <translation>Alle Stile ausschalten und alle Wasserzeichen entfernen</translation>
    </message>
</context>
<context>
    <name>TkxCropWindow</name>
    <message>
        <source>Cropping</source>
        <extracomment>Title of the crop window.</extracomment>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Drag the frame&apos;s edges or corners: the preview follows. Enter applies, Backspace resets.</source>
        <extracomment>The crop window&apos;s hint; the keys are those of its &quot;Apply&quot; and &quot;Reset&quot; buttons.</extracomment>
        <translation>Ziehen Sie an den Kanten oder Ecken des Rahmens: Die Vorschau folgt. Eingabetaste übernimmt, Rücktaste setzt zurück.</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Selects the whole picture again (Backspace)</source>
        <translation>Wählt wieder das ganze Bild (Rücktaste)</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Keeps this crop and closes the window (Enter)</source>
        <translation>Behält diesen Zuschnitt und schließt das Fenster (Eingabetaste)</translation>
    </message>
</context>
<context>
    <name>TkxDropTarget</name>
    <message>
        <source>Drop Images Here</source>
        <translation>Bilder hier ablegen</translation>
    </message>
</context>
<context>
    <name>TkxGenerationPanel</name>
    <message>
        <source>Generation Options</source>
        <translation>Erzeugungsoptionen</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Choose the destination folder</source>
        <translation>Zielordner wählen</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Prefix:</source>
        <translation>Präfix:</translation>
    </message>
    <message>
        <source>Suffix:</source>
        <translation>Suffix:</translation>
    </message>
    <message>
        <source>Original Name</source>
        <translation>Originalname</translation>
    </message>
    <message>
        <source>Image Index</source>
        <translation>Bildnummer</translation>
    </message>
    <message>
        <source>Date</source>
        <extracomment>Naming scheme: the output is named after the file&apos;s date.</extracomment>
        <translation>Datum</translation>
    </message>
    <message>
        <source>The file&apos;s date</source>
        <translation>Das Datum der Datei</translation>
    </message>
    <message>
        <source>Template</source>
        <extracomment>Naming scheme: the output is named by a template of fields.</extracomment>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Fields: {name}, {folder}, {n} or {n:3}, {date:yyyy-MM-dd}, {exif:Model}, {exif:DateTimeOriginal:yyyy-MM-dd}, {width}, {height}</source>
        <translation>Felder: {name}, {folder}, {n} oder {n:3}, {date:yyyy-MM-dd}, {exif:Model}, {exif:DateTimeOriginal:yyyy-MM-dd}, {width}, {height}</translation>
    </message>
    <message>
        <source>Add a number (never replace)</source>
        <translation>Nummer anhängen (nie ersetzen)</translation>
    </message>
    <message>
        <source>Skip the picture</source>
        <translation>Bild überspringen</translation>
    </message>
    <message>
        <source>Replace the file</source>
        <translation>Datei ersetzen</translation>
    </message>
    <message>
        <source>If the name is taken:</source>
        <translation>Wenn der Name vergeben ist:</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Remove location (GPS)</source>
        <translation>Standort entfernen (GPS)</translation>
    </message>
    <message>
        <source>Keep the credits and the camera, leave out where the picture was taken</source>
        <translation>Urheberangaben und Kamera behalten, den Aufnahmeort weglassen</translation>
    </message>
    <message>
        <source>Quality (1..100):</source>
        <translation>Qualität (1..100):</translation>
    </message>
    <message>
        <source>Progressive</source>
        <translation>Progressiv</translation>
    </message>
    <message>
        <source>Full colour detail (4:4:4)</source>
        <translation>Volle Farbauflösung (4:4:4)</translation>
    </message>
    <message>
        <source>For graphics and text: colour edges stay sharp; files are larger</source>
        <translation>Für Grafiken und Text: Farbkanten bleiben scharf; die Dateien werden größer</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Verlustfrei</translation>
    </message>
    <message>
        <source>Interlaced</source>
        <translation>Interlaced</translation>
    </message>
    <message>
        <source>Names...</source>
        <translation>Namen...</translation>
    </message>
    <message>
        <source>Every picture and the name it will be written under; nothing is written</source>
        <translation>Jedes Bild und der Name, unter dem es geschrieben wird; es wird nichts geschrieben</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The first picture&apos;s name shows here.</source>
        <translation>Hier erscheint der Name des ersten Bildes.</translation>
    </message>
    <message>
        <source>First picture: %1</source>
        <translation>Erstes Bild: %1</translation>
    </message>
    <message>
        <source>Destination Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>All</source>
        <extracomment>What the outputs keep of the pictures&apos; metadata: all of it.</extracomment>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Rights only</source>
        <extracomment>What the outputs keep of the pictures&apos; metadata: who made them and on what terms.</extracomment>
        <translation>Nur Rechte</translation>
    </message>
    <message>
        <source>None</source>
        <extracomment>What the outputs keep of the pictures&apos; metadata: nothing.</extracomment>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Rights only: the creator, copyright, credit, source, usage terms and contact; no camera, no place, no comment</source>
        <translation>Nur Rechte: Urheber, Copyright, Credit, Quelle, Nutzungsbedingungen und Kontakt; keine Kamera, kein Ort, kein Kommentar</translation>
    </message>
    <message>
        <source>Keep the location</source>
        <translation>Standort behalten</translation>
    </message>
    <message>
        <source>Remove GPS and place names</source>
        <translation>GPS und Ortsnamen entfernen</translation>
    </message>
    <message>
        <source>Location:</source>
        <extracomment>The choice of what the outputs keep of where the pictures were taken.</extracomment>
        <translation>Standort:</translation>
    </message>
    <message>
        <source>sRGB (for the web)</source>
        <translation>sRGB (für das Web)</translation>
    </message>
    <message>
        <source>Display P3</source>
        <translation>Display P3</translation>
    </message>
    <message>
        <source>The picture&apos;s own</source>
        <translation>Die eigenen des Bildes</translation>
    </message>
    <message>
        <source>The colour space of the files written; Display P3 and the picture&apos;s own embed their profile. The preview shows sRGB.</source>
        <translation>Der Farbraum der geschriebenen Dateien; Display P3 und die eigenen des Bildes betten ihr Profil ein. Die Vorschau zeigt sRGB.</translation>
    </message>
    <message>
        <source>Embed the profile</source>
        <translation>Profil einbetten</translation>
    </message>
    <message>
        <source>Colours:</source>
        <translation>Farben:</translation>
    </message>
    <message>
        <source>Beside the originals</source>
        <extracomment>Choice of destination: every output goes into the folder of its own original.</extracomment>
        <translation>Neben den Originalen</translation>
    </message>
    <message>
        <source>Into this folder:</source>
        <extracomment>Choice of destination, followed by the folder&apos;s text box: the outputs go to that folder.</extracomment>
        <translation>In diesen Ordner:</translation>
    </message>
    <message>
        <source>Keep metadata:</source>
        <extracomment>The choice of what the outputs keep of the pictures&apos; EXIF, IPTC, XMP and comment.</extracomment>
        <translation>Metadaten behalten:</translation>
    </message>
    <message>
        <source>Copy as command</source>
        <translation>Als Befehl kopieren</translation>
    </message>
    <message>
        <source>Puts the stampora-batch command that does what Start does on the clipboard; nothing is written but the look it needs</source>
        <translation>Legt den stampora-batch-Befehl, der dasselbe tut wie „Starten“, in die Zwischenablage; geschrieben wird nur der Look, den er braucht</translation>
    </message>
    <message>
        <source>The look could not be saved for the command: %1</source>
        <translation>Der Look konnte für den Befehl nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>The command is on the clipboard:</source>
        <translation>Der Befehl ist in der Zwischenablage:</translation>
    </message>
    <message>
        <source>The look in use was saved for it as %1.</source>
        <translation>Der verwendete Look wurde dafür als %1 gespeichert.</translation>
    </message>
    <message>
        <source>It uses the look file %1.</source>
        <translation>Er verwendet die Look-Datei %1.</translation>
    </message>
</context>
<context>
    <name>TkxHelpWindow</name>
    <message>
        <source>Stampora Manual</source>
        <translation>Stampora-Handbuch</translation>
    </message>
</context>
<context>
    <name>TkxInfoDialog</name>
    <message>
        <source>Information</source>
        <translation>Informationen</translation>
    </message>
    <message>
        <source>Image Information</source>
        <translation>Bildinformationen</translation>
    </message>
    <message>
        <source>No EXIF or IPTC tags</source>
        <translation>Keine EXIF- oder IPTC-Tags</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Tag</source>
        <extracomment>Column of the information dialog: the tag&apos;s name (&quot;Components Configuration&quot;).</extracomment>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>TkxItemPanel</name>
    <message>
        <source>Pixels, or percent of the picture&apos;s short edge</source>
        <translation>Pixel oder Prozent der kurzen Kante des Bildes</translation>
    </message>
</context>
<context>
    <name>TkxLinkToggle</name>
    <message>
        <source>Keep proportions</source>
        <translation>Proportionen beibehalten</translation>
    </message>
</context>
<context>
    <name>TkxLook</name>
    <message>
        <source>cannot create the file (%1)</source>
        <translation>die Datei kann nicht erstellt werden (%1)</translation>
    </message>
    <message>
        <source>cannot write the file (%1)</source>
        <translation>die Datei kann nicht geschrieben werden (%1)</translation>
    </message>
    <message>
        <source>cannot read the look file (%1)</source>
        <translation>die Look-Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>%1 (at byte %2)</source>
        <translation>%1 (bei Byte %2)</translation>
    </message>
    <message>
        <source>not a look file</source>
        <translation>keine Look-Datei</translation>
    </message>
    <message>
        <source>the file holds more style records than there are styles</source>
        <translation>die Datei enthält mehr Stil-Einträge, als es Stile gibt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a kind of watermark</source>
        <translation>„%1“ ist keine Art von Wasserzeichen</translation>
    </message>
    <message>
        <source>the extension block names watermark %1, which the file does not hold</source>
        <translation>der Erweiterungsblock nennt Wasserzeichen %1, das die Datei nicht enthält</translation>
    </message>
    <message>
        <source>the extension block is of version %1; this program reads version %2</source>
        <translation>der Erweiterungsblock hat Version %1; dieses Programm liest Version %2</translation>
    </message>
    <message>
        <source>the file goes on after its last watermark with data that is no extension block</source>
        <translation>die Datei geht nach ihrem letzten Wasserzeichen mit Daten weiter, die kein Erweiterungsblock sind</translation>
    </message>
    <message>
        <source>the extension block is damaged: its records do not match their check value</source>
        <translation>der Erweiterungsblock ist beschädigt: seine Einträge passen nicht zu ihrem Prüfwert</translation>
    </message>
    <message>
        <source>the file goes on after its extension block</source>
        <translation>die Datei geht nach ihrem Erweiterungsblock weiter</translation>
    </message>
</context>
<context>
    <name>TkxMainWindow</name>
    <message>
        <source>Tessivar Files (*.wmks)</source>
        <translation>Tessivar-Dateien (*.wmks)</translation>
    </message>
    <message>
        <source>Rendering the preview</source>
        <translation>Vorschau wird berechnet</translation>
    </message>
    <message>
        <source>Folder...</source>
        <translation>Ordner...</translation>
    </message>
    <message>
        <source>Files...</source>
        <translation>Dateien...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Erzeugen</translation>
    </message>
    <message>
        <source>Load...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Load Settings (%1)</source>
        <translation>Einstellungen laden (%1)</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Save Settings (%1)</source>
        <translation>Einstellungen speichern (%1)</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Handbuch</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>About Stampora</source>
        <translation>Über Stampora</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Fit</source>
        <extracomment>Zoom: the picture fits into the preview.</extracomment>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>1:1</source>
        <extracomment>Zoom: one picture pixel on one screen pixel.</extracomment>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>%1 holds other folders.</source>
        <translation>%1 enthält weitere Ordner.</translation>
    </message>
    <message>
        <source>Include subfolders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>This folder only</source>
        <translation>Nur diesen Ordner</translation>
    </message>
    <message>
        <source>The outputs keep the folders&apos; structure.</source>
        <translation>Die Ausgaben behalten die Ordnerstruktur bei.</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>%1  ·  %2 × %3</source>
        <translation>%1  ·  %2 × %3</translation>
    </message>
    <message>
        <source>Save Settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>Load Settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>The settings could not be saved.

%1</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden.

%1</translation>
    </message>
    <message>
        <source>Settings saved to %1</source>
        <translation>Einstellungen in %1 gespeichert</translation>
    </message>
    <message>
        <source>The settings could not be loaded.

%1</source>
        <translation>Die Einstellungen konnten nicht geladen werden.

%1</translation>
    </message>
    <message>
        <source>The settings were loaded only in part: what was read before the fault stays applied.

%1</source>
        <translation>Die Einstellungen wurden nur teilweise geladen: Was vor dem Fehler gelesen wurde, bleibt angewendet.

%1</translation>
    </message>
    <message>
        <source>Settings loaded from %1</source>
        <translation>Einstellungen aus %1 geladen</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created (%2).</source>
        <translation>Der Ordner %1 kann nicht angelegt werden (%2).</translation>
    </message>
    <message>
        <source>Files that have the outputs&apos; names will be replaced. Source pictures never are. Go on?</source>
        <translation>Dateien, die die Namen der Ausgaben tragen, werden ersetzt. Quellbilder werden nie ersetzt. Fortfahren?</translation>
    </message>
    <message>
        <source>Generating file %1...</source>
        <translation>Datei %1 wird erzeugt...</translation>
    </message>
    <message>
        <source>generate...</source>
        <translation>Wird erzeugt...</translation>
    </message>
    <message>
        <source>Nothing was generated: %1</source>
        <translation>Es wurde nichts erzeugt: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Generation finished: %1.</source>
        <translation>Erzeugung abgeschlossen: %1.</translation>
    </message>
    <message>
        <source>The pictures were written beside their originals.</source>
        <translation>Die Bilder wurden neben ihre Originale geschrieben.</translation>
    </message>
    <message>
        <source>The pictures were written into %1.</source>
        <translation>Die Bilder wurden in den Ordner %1 geschrieben.</translation>
    </message>
    <message>
        <source>Generation finished: %1</source>
        <translation>Erzeugung abgeschlossen: %1</translation>
    </message>
    <message>
        <source>The manual was not found beside the program.</source>
        <translation>Das Handbuch wurde neben dem Programm nicht gefunden.</translation>
    </message>
    <message>
        <source>Select a picture to see the look</source>
        <translation>Ein Bild auswählen, um den Look zu sehen</translation>
    </message>
    <message>
        <source>Add pictures to see the look</source>
        <translation>Bilder hinzufügen, um den Look zu sehen</translation>
    </message>
    <message>
        <source>Adding pictures</source>
        <translation>Bilder werden hinzugefügt</translation>
    </message>
</context>
<context>
    <name>TkxNamesDialog</name>
    <message>
        <source>Skipped: already there</source>
        <extracomment>What happens to a picture whose output name is taken, when such pictures are skipped.</extracomment>
        <translation>Übersprungen: schon vorhanden</translation>
    </message>
    <message>
        <source>Not written: %1</source>
        <translation>Nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>Renamed, replaces the file there</source>
        <translation>Umbenannt, ersetzt die vorhandene Datei</translation>
    </message>
    <message>
        <source>Replaces the file there</source>
        <translation>Ersetzt die vorhandene Datei</translation>
    </message>
    <message>
        <source>Renamed: the name was taken</source>
        <extracomment>The output gets a numbered name (&quot;a-1.jpg&quot;) because its own name was taken.</extracomment>
        <translation>Umbenannt: der Name war vergeben</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Output Names</source>
        <translation>Ausgabenamen</translation>
    </message>
    <message>
        <source>From:</source>
        <extracomment>The folder the pictures listed below come from.</extracomment>
        <translation>Aus:</translation>
    </message>
    <message>
        <source>Into:</source>
        <extracomment>The folder the outputs listed below go into.</extracomment>
        <translation>Nach:</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Output name</source>
        <translation>Ausgabename</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>Was geschieht</translation>
    </message>
    <message>
        <source>No pictures.</source>
        <translation>Keine Bilder.</translation>
    </message>
    <message>
        <source>Working out the names...</source>
        <translation>Die Namen werden ermittelt...</translation>
    </message>
</context>
<context>
    <name>TkxPictureEditor</name>
    <message>
        <source>Load...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Scale: 100%</source>
        <translation>Skalierung: 100 %</translation>
    </message>
    <message>
        <source>Fit</source>
        <extracomment>Scales the view so that the whole picture fits it.</extracomment>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>the picture cannot be decoded</source>
        <translation>das Bild kann nicht dekodiert werden</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>Cannot load the picture: %1</source>
        <translation>Das Bild kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>Cannot load the picture %1: %2</source>
        <translation>Das Bild %1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>Scale: %1%</source>
        <translation>Skalierung: %1 %</translation>
    </message>
    <message>
        <source>Full</source>
        <extracomment>The crop button in crop mode: back to the whole picture.</extracomment>
        <translation>Ganzes Bild</translation>
    </message>
    <message>
        <source>Picture Editor</source>
        <extracomment>The window&apos;s title; the manual calls it the picture editor.</extracomment>
        <translation>Bild-Editor</translation>
    </message>
</context>
<context>
    <name>TkxPictureList</name>
    <message>
        <source>Info</source>
        <extracomment>The button of a row that shows the picture&apos;s EXIF and IPTC tags.</extracomment>
        <translation>Info</translation>
    </message>
    <message>
        <source>%1 File</source>
        <extracomment>The file type shown in a picture&apos;s row, e.g. &quot;JPG File&quot;.</extracomment>
        <translation>%1-Datei</translation>
    </message>
    <message>
        <source>Cannot be read</source>
        <extracomment>In place of the pixel size of a file that is not a picture or is damaged.</extracomment>
        <translation>Nicht lesbar</translation>
    </message>
    <message>
        <source>Remove unreadable</source>
        <extracomment>Removes from the list every file that is not a picture or cannot be read.</extracomment>
        <translation>Unlesbare entfernen</translation>
    </message>
    <message>
        <source>Remove the files that cannot be read from the list</source>
        <translation>Die Dateien, die sich nicht lesen lassen, aus der Liste entfernen</translation>
    </message>
</context>
<context>
    <name>TkxPreviewView</name>
    <message>
        <source>Crop</source>
        <translation>Zuschneiden</translation>
    </message>
    <message>
        <source>Rotate Left</source>
        <translation>Nach links drehen</translation>
    </message>
    <message>
        <source>Rotate Right</source>
        <translation>Nach rechts drehen</translation>
    </message>
    <message>
        <source>Fit</source>
        <extracomment>Zoom: the picture fits into the preview.</extracomment>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>1:1</source>
        <extracomment>Zoom: one picture pixel on one screen pixel.</extracomment>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Center</source>
        <extracomment>Moves the picture back to the middle of the preview.</extracomment>
        <translation>Zentrieren</translation>
    </message>
    <message>
        <source>Cannot show %1</source>
        <translation>%1 kann nicht angezeigt werden</translation>
    </message>
</context>
<context>
    <name>TkxProgressOverlay</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>%v of %m</source>
        <translation>%v von %m</translation>
    </message>
</context>
<context>
    <name>TkxWindowSession</name>
    <message>
        <source>The last session could not be restored in full: %1</source>
        <translation>Die letzte Sitzung konnte nicht vollständig wiederhergestellt werden: %1</translation>
    </message>
    <message>
        <source>… and %1 more</source>
        <translation>… und %1 weitere</translation>
    </message>
    <message>
        <source>The last session&apos;s pictures that are no longer there were left out:</source>
        <translation>Bilder der letzten Sitzung, die nicht mehr vorhanden sind, wurden ausgelassen:</translation>
    </message>
    <message>
        <source>The session could not be saved: %1</source>
        <translation>Die Sitzung konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The work in this window could not be kept for the next start.</source>
        <translation>Die Arbeit in diesem Fenster konnte nicht für den nächsten Start gesichert werden.</translation>
    </message>
    <message>
        <source>Quit Anyway</source>
        <translation>Trotzdem beenden</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>The look was changed since it was loaded from or saved to %1. The window starts with it as it is now either way.</source>
        <translation>Der Look wurde geändert, seit er aus %1 geladen oder dort gespeichert wurde. Beim nächsten Start zeigt das Fenster ihn in jedem Fall so, wie er jetzt ist.</translation>
    </message>
    <message>
        <source>Recent Looks</source>
        <translation>Zuletzt verwendete Looks</translation>
    </message>
    <message>
        <source>No recent looks</source>
        <translation>Keine zuletzt verwendeten Looks</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
</context>
<context>
    <name>Watermark</name>
    <message>
        <source>The watermark picture cannot be encoded (%1)</source>
        <translation>Das Wasserzeichenbild kann nicht kodiert werden (%1)</translation>
    </message>
    <message>
        <source>Invalid watermark picture (%1)</source>
        <translation>Ungültiges Wasserzeichenbild (%1)</translation>
    </message>
    <message>
        <source>Image Watermark</source>
        <translation>Bild-Wasserzeichen</translation>
    </message>
    <message>
        <source>Text Watermark</source>
        <translation>Text-Wasserzeichen</translation>
    </message>
</context>
<context>
    <name>WatermarkPanel</name>
    <message>
        <source>Align:</source>
        <translation>Ausrichtung:</translation>
    </message>
    <message>
        <source>Offset x:</source>
        <translation>Versatz x:</translation>
    </message>
    <message>
        <source>y:</source>
        <translation>y:</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Horizontal Space:</source>
        <translation>Horizontaler Abstand:</translation>
    </message>
    <message>
        <source>Vertical Space:</source>
        <translation>Vertikaler Abstand:</translation>
    </message>
    <message>
        <source>Tile</source>
        <extracomment>Placement tab: the watermark is repeated over the whole picture.</extracomment>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>Area Size:</source>
        <translation>Bereichsgröße:</translation>
    </message>
    <message>
        <source>The watermark fits the middle %1 % of the picture.</source>
        <translation>Das Wasserzeichen wird in die mittleren %1 % des Bildes eingepasst.</translation>
    </message>
    <message>
        <source>Nothing is drawn: the area is empty at 0.5 and below.</source>
        <translation>Es wird nichts gezeichnet: Bei 0.5 und darunter ist der Bereich leer.</translation>
    </message>
    <message>
        <source>Fit</source>
        <extracomment>Placement tab: the watermark is scaled to fit an area of the picture.</extracomment>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Opacity:</source>
        <translation>Deckkraft:</translation>
    </message>
    <message>
        <source>Select Image...</source>
        <translation>Bild auswählen...</translation>
    </message>
    <message>
        <source>Scale:</source>
        <translation>Skalierung:</translation>
    </message>
    <message>
        <source>× own size</source>
        <translation>× eigene Größe</translation>
    </message>
    <message>
        <source>A scale of the picture&apos;s own size, or its long side in pixels or in percent of the picture&apos;s short edge</source>
        <translation>Ein Vielfaches der eigenen Größe des Bildes oder seine lange Seite in Pixeln oder in Prozent der kurzen Kante des Bildes</translation>
    </message>
    <message>
        <source>Long side:</source>
        <translation>Lange Seite:</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Macro:</source>
        <translation>Makro:</translation>
    </message>
    <message>
        <source>A symbol or a value of the picture, put into the text at the caret by &quot;Insert&quot;</source>
        <translation>Ein Zeichen oder ein Wert des Bildes, den „Einfügen“ an der Schreibmarke in den Text setzt</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Schrift:</translation>
    </message>
    <message>
        <source>Background:</source>
        <translation>Hintergrund:</translation>
    </message>
    <message>
        <source>Margins:</source>
        <translation>Ränder:</translation>
    </message>
    <message>
        <source>%1 is not installed: the text is drawn in %2</source>
        <translation>%1 ist nicht installiert: Der Text wird in %2 gezeichnet</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Sichtbar</translation>
    </message>
    <message>
        <source>Radius:</source>
        <translation>Radius:</translation>
    </message>
</context>
</TS>
