/// <reference path="../pb_data/types.d.ts" />
// `pocketbase brantel-admin create|password <e-mail>` with the password in the environment
// (BRANTEL_ADMIN_PASSWORD), for brantel-server-admin: the record server's own `admin create` takes
// it on its command line, where every user of the machine reads it (/proc/<pid>/cmdline) while it
// runs; a process's environment only its own account and root read. Only with the service stopped
// (brantel-server-admin checks that first).

$app.rootCmd.addCommand(new Command({
  use: "brantel-admin",
  short: "Creates an administrator or sets its password, given in BRANTEL_ADMIN_PASSWORD",
  run: (cmd, args) => {
    const stop = (text, code) => {
      console.log(`Error: ${text}`);
      $os.exit(code);
    };
    if (args.length !== 2 || (args[0] !== "create" && args[0] !== "password")) {
      stop("usage: brantel-admin create|password <e-mail> (the password in BRANTEL_ADMIN_PASSWORD)", 2);
    }
    const [action, email] = args;
    const password = String($os.getenv("BRANTEL_ADMIN_PASSWORD") || "");
    // as the record server's own command checks them
    if (!/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email)) stop(`„${email}“ ist keine E-Mail-Adresse.`, 1);
    if (password.length < 10 || password.length > 72) stop("Das Passwort muss 10 bis 72 Zeichen lang sein.", 1);
    let admin = null;
    try {
      admin = $app.dao().findAdminByEmail(email);
    } catch (_) {
      admin = null;
    }
    if (action === "create") {
      if (admin) stop(`Den Administrator ${email} gibt es schon.`, 1);
      admin = new Admin();
      admin.email = email;
    } else if (!admin) {
      stop(`Es gibt keinen Administrator ${email}.`, 1);
    }
    admin.setPassword(password);
    try {
      $app.dao().saveAdmin(admin);
    } catch (e) {
      stop(String(e && e.message ? e.message : e), 1);
    }
    console.log(action === "create" ? "Successfully created new admin" : "Successfully changed admin password");
  },
}));
