// The lint of the record server's JavaScript: the hooks, the migrations and the demo data, as the
// server's runtime (goja, in PocketBase 0.22.20) runs them. `scripts/test` runs it; an error fails
// the suite. eslint and its recommended rules come from tools/ (scripts/bootstrap).
import js from "../tools/node_modules/@eslint/js/src/index.js";

// What the runtime defines, as the server declares it in pb_data/types.d.ts at start (a data
// folder's types.d.ts after `pocketbase serve`): every `declare` of that file.
const DECLARED = [
  "$apis", "$app", "$dbx", "$filepath", "$filesystem", "$http", "$mails", "$os", "$security", "$template",
  "$tokens", "Admin", "AdminLoginForm", "AdminPasswordResetConfirmForm", "AdminPasswordResetRequestForm",
  "AdminUpsertForm", "ApiError", "AppleClientSecretCreateForm", "BadRequestError", "Collection",
  "CollectionUpsertForm", "CollectionsImportForm", "Command", "Cookie", "Dao", "DateTime", "DynamicModel",
  "ForbiddenError", "MailerMessage", "NotFoundError", "RealtimeSubscribeForm", "Record",
  "RecordEmailChangeConfirmForm", "RecordEmailChangeRequestForm", "RecordOAuth2LoginForm",
  "RecordPasswordLoginForm", "RecordPasswordResetConfirmForm", "RecordPasswordResetRequestForm",
  "RecordUpsertForm", "RecordVerificationConfirmForm", "RecordVerificationRequestForm", "RequestInfo",
  "Schema", "SchemaField", "SettingsUpsertForm", "SubscriptionMessage", "TestEmailSendForm",
  "TestS3FilesystemForm", "UnauthorizedError", "ValidationError", "__hooks", "arrayOf", "cronAdd",
  "cronRemove", "migrate", "readerToString", "routerAdd", "routerPre", "routerUse", "sleep",
];
// the record and model hooks, the router's and the app's events (types.d.ts as well)
const HOOKS = [
  "onAdminAfterAuthRefreshRequest", "onAdminAfterAuthWithPasswordRequest",
  "onAdminAfterConfirmPasswordResetRequest", "onAdminAfterCreateRequest", "onAdminAfterDeleteRequest",
  "onAdminAfterRequestPasswordResetRequest", "onAdminAfterUpdateRequest", "onAdminAuthRequest",
  "onAdminBeforeAuthRefreshRequest", "onAdminBeforeAuthWithPasswordRequest",
  "onAdminBeforeConfirmPasswordResetRequest", "onAdminBeforeCreateRequest", "onAdminBeforeDeleteRequest",
  "onAdminBeforeRequestPasswordResetRequest", "onAdminBeforeUpdateRequest", "onAdminViewRequest",
  "onAdminsListRequest", "onAfterApiError", "onAfterBootstrap", "onBeforeApiError", "onBeforeBootstrap",
  "onCollectionAfterCreateRequest", "onCollectionAfterDeleteRequest", "onCollectionAfterUpdateRequest",
  "onCollectionBeforeCreateRequest", "onCollectionBeforeDeleteRequest", "onCollectionBeforeUpdateRequest",
  "onCollectionViewRequest", "onCollectionsAfterImportRequest", "onCollectionsBeforeImportRequest",
  "onCollectionsListRequest", "onFileAfterTokenRequest", "onFileBeforeTokenRequest", "onFileDownloadRequest",
  "onMailerAfterAdminResetPasswordSend", "onMailerAfterRecordChangeEmailSend",
  "onMailerAfterRecordResetPasswordSend", "onMailerAfterRecordVerificationSend",
  "onMailerBeforeAdminResetPasswordSend", "onMailerBeforeRecordChangeEmailSend",
  "onMailerBeforeRecordResetPasswordSend", "onMailerBeforeRecordVerificationSend", "onModelAfterCreate",
  "onModelAfterDelete", "onModelAfterUpdate", "onModelBeforeCreate", "onModelBeforeDelete",
  "onModelBeforeUpdate", "onRealtimeAfterMessageSend", "onRealtimeAfterSubscribeRequest",
  "onRealtimeBeforeMessageSend", "onRealtimeBeforeSubscribeRequest", "onRealtimeConnectRequest",
  "onRealtimeDisconnectRequest", "onRecordAfterAuthRefreshRequest", "onRecordAfterAuthWithOAuth2Request",
  "onRecordAfterAuthWithPasswordRequest", "onRecordAfterConfirmEmailChangeRequest",
  "onRecordAfterConfirmPasswordResetRequest", "onRecordAfterConfirmVerificationRequest",
  "onRecordAfterCreateRequest", "onRecordAfterDeleteRequest", "onRecordAfterRequestEmailChangeRequest",
  "onRecordAfterRequestPasswordResetRequest", "onRecordAfterRequestVerificationRequest",
  "onRecordAfterUnlinkExternalAuthRequest", "onRecordAfterUpdateRequest", "onRecordAuthRequest",
  "onRecordBeforeAuthRefreshRequest", "onRecordBeforeAuthWithOAuth2Request",
  "onRecordBeforeAuthWithPasswordRequest", "onRecordBeforeConfirmEmailChangeRequest",
  "onRecordBeforeConfirmPasswordResetRequest", "onRecordBeforeConfirmVerificationRequest",
  "onRecordBeforeCreateRequest", "onRecordBeforeDeleteRequest", "onRecordBeforeRequestEmailChangeRequest",
  "onRecordBeforeRequestPasswordResetRequest", "onRecordBeforeRequestVerificationRequest",
  "onRecordBeforeUnlinkExternalAuthRequest", "onRecordBeforeUpdateRequest",
  "onRecordListExternalAuthsRequest", "onRecordViewRequest", "onRecordsListRequest",
  "onSettingsAfterUpdateRequest", "onSettingsBeforeUpdateRequest", "onSettingsListRequest", "onTerminate",
];
// goja's own CommonJS loader and console, which types.d.ts does not list
const RUNTIME = ["require", "console"];

// A handler of a *.pb.js file cannot see that file's own top-level names: the runtime runs each
// handler apart from the file (ReferenceError at run time). Shared code goes into a module that the
// handler loads with require().
const handlerScope = {
  meta: { type: "problem", messages: { unseen: "„{{name}}“ is a top-level name of this file: its handlers cannot see it." } },
  create: (context) => ({
    "Program:exit": (node) => {
      const global = context.sourceCode.getScope(node);
      for (const variable of global.variables) {
        if (variable.defs.length === 0) continue;
        for (const reference of variable.references) {
          if (reference.from.variableScope !== global) {
            context.report({ node: reference.identifier, messageId: "unseen", data: { name: variable.name } });
          }
        }
      }
    },
  }),
};

const readonly = (names) => Object.fromEntries(names.map((name) => [name, "readonly"]));

export default [
  js.configs.recommended,
  {
    languageOptions: {
      ecmaVersion: 2020,
      sourceType: "script",
      globals: readonly([...DECLARED, ...HOOKS, ...RUNTIME]),
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      eqeqeq: "error",
      "no-shadow": "error",
      "no-var": "error",
      "prefer-const": "error",
      "no-throw-literal": "error",
      "array-callback-return": "error",
      "no-self-compare": "error",
      "no-template-curly-in-string": "error",
      // `catch (_)`: the runtime takes no catch without a binding
      "no-unused-vars": ["error", { caughtErrors: "all", caughtErrorsIgnorePattern: "^_$" }],
    },
  },
  {
    files: ["pb_hooks/**/*.pb.js"],
    plugins: { brantel: { rules: { "handler-scope": handlerScope } } },
    rules: { "brantel/handler-scope": "error" },
  },
  {
    // the modules the hooks load with require(): CommonJS, with module.exports
    files: ["pb_hooks/**/*.js"],
    ignores: ["pb_hooks/**/*.pb.js"],
    languageOptions: { sourceType: "commonjs" },
  },
];
